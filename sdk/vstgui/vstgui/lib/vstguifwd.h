// Forward declarations of the toolkit's classes and its shared small types.
#pragma once

#include "vstguibase.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace VSTGUI
{

struct CPoint;
struct CRect;
struct CColor;
class CButtonState;
class UTF8String;
class CFontDesc;
class CGraphicsPath;
class CLineStyle;
struct CDrawMode;
struct CGraphicsTransform;
class CDrawContext;
class CBitmap;
class CView;
class CViewContainer;
class CFrame;
class IKeyboardHook;
class CControl;
class IControlListener;
class CParamDisplay;
class CTextLabel;
class CTextEdit;
class COptionMenu;
class CMenuItem;
class CCommandMenuItem;
class CVSTGUITimer;
class VSTGUIEditorInterface;
class IPlatformFrame;
class IPlatformFrameCallback;
class IPlatformFrameConfig;
class IPlatformTextEdit;
class IPlatformTextEditCallback;
class IPlatformTimer;
class IPlatformTimerCallback;
class IPlatformFactory;
class IPlatformFont;

struct Event;
struct ModifierEvent;
struct MousePositionEvent;
struct MouseEvent;
struct MouseDownUpMoveEvent;
struct MouseDownEvent;
struct MouseMoveEvent;
struct MouseUpEvent;
struct MouseCancelEvent;
struct MouseEnterEvent;
struct MouseExitEvent;
struct MouseWheelEvent;
struct KeyboardEvent;
struct Modifiers;
enum class EventType : uint32_t;
enum class VirtualKey : uint32_t;
enum class ModifierKey : uint32_t;

using CFontRef = CFontDesc*;
using LinePair = std::pair<CPoint, CPoint>;
using LineList = std::vector<LinePair>;
using PointList = std::vector<CPoint>;
using PlatformFontPtr = SharedPointer<IPlatformFont>;

// Defined with IPlatformFrameCallback.
enum class PlatformType : int32_t;

} // namespace VSTGUI
