// The frame's private state, shared with the text edit, the option menu and the off-screen
// back end.
#pragma once

#include "../../cframe.h"
#include "../iplatformframe.h"
#include "frameoverlays.h"

#include <memory>
#include <vector>

namespace VSTGUI
{

// Device pixels of a frame that no window shows; remembers what was invalidated.
class OffscreenPlatformFrame final : public IPlatformFrame
{
public:
    explicit OffscreenPlatformFrame(const CRect& pixels) : size(pixels) {}
    void setSize(const CRect& pixels) override
    {
        size = pixels;
        dirty = pixels;
    }
    void invalidRect(const CRect& pixels) override
    {
        CRect r(pixels);
        r.bound(size);
        dirty.unite(r);
    }
    CRect takeDirty()
    {
        CRect r = dirty;
        dirty = CRect();
        return r;
    }
    const CRect& getDirty() const { return dirty; }

private:
    CRect size;
    CRect dirty;
};

struct CFrame::Impl
{
    VSTGUIEditorInterface* editor = nullptr;
    std::unique_ptr<IPlatformFrame> platformFrame;
    double zoom = 1.;
    CView* focusView = nullptr;
    // While inactive: the focus view to give back on activation.
    CView* activeFocusView = nullptr;
    bool active = true;
    bool windowActive = true;
    bool inSetFocus = false;
    bool focusDrawing = false;
    CColor focusColor{100, 100, 255, 200};
    CCoord focusWidth = 2.;
    bool tooltips = false;
    uint32_t tooltipDelay = 1000;
    // Views under the mouse, outermost first; each holds a reference.
    std::vector<SharedPointer<CView>> mouseViews;
    SharedPointer<InFrameTextEdit> textEdit;
    std::unique_ptr<MenuOverlay> menu;
    std::vector<IKeyboardHook*> keyboardHooks; // not owned; in registration order
    bool closing = false;

    OffscreenPlatformFrame* offscreen() const
    {
        return dynamic_cast<OffscreenPlatformFrame*>(platformFrame.get());
    }

    // The edit field for callback; an open one for another callback is ended first.
    SharedPointer<IPlatformTextEdit> openTextEdit(CFrame& frame,
                                                  IPlatformTextEditCallback* callback);
    void closeTextEdit(CFrame& frame, IPlatformTextEdit* edit);
    // Ends the open text edit as a click elsewhere does: its control takes what was typed.
    void endTextEdit(CFrame& frame);
    void openMenu(CFrame& frame, COptionMenu* menu, const CPoint& location);
    // Ends the open menu with the row chosen, -1 for none.
    void closeMenu(CFrame& frame, int32_t row);
};

} // namespace VSTGUI
