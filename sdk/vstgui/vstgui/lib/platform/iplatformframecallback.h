// What a platform frame calls back into (its CFrame), the platform types a frame opens on, and
// the per-platform configuration of CFrame::open.
#pragma once

#include "../vstguifwd.h"

namespace VSTGUI
{

enum class PlatformType : int32_t
{
    kHWND,
    kNSView,
    kUIView,
    kHWNDTopLevel,
    kX11EmbedWindowID,
    // The platform's own child-window type (HWND on Windows, X11EmbedWindowID on Linux).
    kDefaultNative = -1
};

// Implemented by CFrame; called by its platform frame on the UI thread. The stand-in's own seam:
// VSTGUI's interface of this name has other methods (device contexts, drag and drop).
class IPlatformFrameCallback
{
public:
    virtual ~IPlatformFrameCallback() noexcept = default;
    // Draws the frame's views. context is new for this call and has no zoom applied; dirty is
    // in device pixels. The frame applies its own zoom.
    virtual void platformDrawRect(CDrawContext* context, const CRect& dirty) = 0;
    // An input event with positions in device pixels; the frame divides them by its zoom.
    virtual void platformOnEvent(Event& event) = 0;
    // The keyboard focus came to (true) or left (false) the frame's window.
    virtual void platformOnActivate(bool /*state*/) {}
    // The top-level window around the frame became active (true) or inactive (false).
    virtual void platformOnWindowActivate(bool /*state*/) {}
};

// Extra data for CFrame::open, specific to one platform (X11::FrameConfig on Linux).
class IPlatformFrameConfig
{
public:
    virtual ~IPlatformFrameConfig() noexcept = default;
};

} // namespace VSTGUI
