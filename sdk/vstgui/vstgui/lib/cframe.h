// The top view of an editor: opens on a parent window (or off-screen), applies its zoom to
// drawing and events, routes input, and keeps the focus view.
#pragma once

#include "cviewcontainer.h"
#include "platform/iplatformframecallback.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{

class CFrame final : public CViewContainer, public IPlatformFrameCallback
{
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* pEditor);

    // Opens a window on pSystemWindow (an X11 window id on Linux). False when it cannot be
    // made; the frame then stays closed and the caller cleans up.
    bool open(void* pSystemWindow, PlatformType systemWindowType = PlatformType::kDefaultNative,
              IPlatformFrameConfig* config = nullptr);
    // Closes the window, removes and releases every view, and releases the frame itself.
    void close();

    // The frame's own size is in device pixels; its children see it divided by the zoom.
    bool setZoom(double zoomFactor);
    double getZoom() const;
    double getScaleFactor() const;
    bool setSize(CCoord width, CCoord height);
    bool getSize(CRect& pSize) const;
    bool getSize(CRect* pSize) const;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    void setFocusView(CView* pView);
    CView* getFocusView() const;
    // Inactive, the frame keeps no focus view; active again, it gets back the one it had.
    void onActivate(bool state);
    bool advanceNextFocusView(CView* oldFocus, bool reverse = false);
    void setFocusDrawingEnabled(bool state);
    bool focusDrawingEnabled() const;
    void setFocusColor(const CColor& color);
    CColor getFocusColor() const;
    void setFocusWidth(CCoord width);
    CCoord getFocusWidth() const;

    void enableTooltips(bool state, uint32_t delayTimeInMs = 1000);
    // Stand-in accessors of the tooltip switch.
    bool tooltipsEnabled() const;
    uint32_t getTooltipDelay() const;
    // Stand-in accessors of the states onActivate and platformOnWindowActivate set; both true
    // from the start (a host that says nothing has its editor active).
    bool isActive() const;
    bool isWindowActive() const;

    void beginEdit(int32_t index);
    void endEdit(int32_t index);

    // Hooks see every key before the focus view does, the last registered first; one that
    // consumes the event ends its dispatch.
    void registerKeyboardHook(IKeyboardHook* hook);
    void unregisterKeyboardHook(IKeyboardHook* hook);

    VSTGUIEditorInterface* getEditor() const override;
    IPlatformFrame* getPlatformFrame() const;

    void invalid() override;
    void invalidRect(const CRect& rect) override;
    bool removeView(CView* pView, bool withForget = true) override;
    bool removeAll(bool withForget = true) override;
    bool attached(CView* parent) override;
    CPoint& localToFrame(CPoint& point) const override;
    CPoint& frameToLocal(CPoint& point) const override;

    CBaseObject* newCopy() const override { return nullptr; }

    // IPlatformFrameCallback
    void platformDrawRect(CDrawContext* context, const CRect& dirty) override;
    void platformOnEvent(Event& event) override;
    void platformOnActivate(bool state) override;
    void platformOnWindowActivate(bool state) override;

    // Stand-in internals for the in-frame text edit and menu, and the off-screen back end.
    struct Impl;
    Impl& impl() const { return *pImpl; }
    // A view leaves the tree: it stops being the focus view or a view under the mouse.
    void viewWillGo(CView* view);
    // Opens the frame on platformFrame (made by the caller for this frame).
    bool openWith(std::unique_ptr<IPlatformFrame> platformFrame);

    // Children's coordinates are the frame's pixels divided by the zoom.
    CGraphicsTransform localTransform() const override;

private:
    ~CFrame() noexcept override;
    void dispatchMouse(Event& event);
    void dispatchKeyboard(KeyboardEvent& event);
    void clearMouseViews();

    std::unique_ptr<Impl> pImpl;

    friend class CTextEdit;
    friend class COptionMenu;
    friend struct FrameAccess;
};

class IKeyboardHook
{
public:
    virtual ~IKeyboardHook() noexcept = default;

    // The event goes no further once it is consumed.
    virtual void onKeyboardEvent(KeyboardEvent& event, CFrame* frame) = 0;
};

// What an editor offers to its frame. The frame member holds the open frame.
class VSTGUIEditorInterface
{
public:
    virtual void doIdleStuff() {}
    virtual int32_t getKnobMode() const { return -1; }
    virtual void beginEdit(int32_t /*index*/) {}
    virtual void endEdit(int32_t /*index*/) {}
    virtual bool beforeSizeChange(const CRect& /*newSize*/, const CRect& /*oldSize*/)
    {
        return true;
    }
    virtual CFrame* getFrame() const { return frame; }

protected:
    VSTGUIEditorInterface() = default;
    virtual ~VSTGUIEditorInterface() noexcept = default;

    CFrame* frame = nullptr;
};

} // namespace VSTGUI
