// The platform frame on X11: a child window of the host's window, painted double-buffered from
// the frame's views, that turns X input into VSTGUI events.
#pragma once

#include "../iplatformframe.h"
#include "../platform_x11.h"
#include "x11connection.h"

#include <bitset>
#include <memory>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{
namespace X11
{

class ChildWindow final : public IPlatformFrame, public IX11Frame, public IConnectionClient
{
public:
    // Null when the server, the parent window or the window cannot be had. usesHostLoop: the
    // window holds a RunLoop::init of its own for its lifetime.
    static std::unique_ptr<ChildWindow> open(uint32_t parentId, const CRect& pixels,
                                             IPlatformFrameCallback& callback,
                                             const SharedPointer<IRunLoop>& loop,
                                             bool usesHostLoop);
    ~ChildWindow() noexcept override;

    void setSize(const CRect& pixels) override;
    void invalidRect(const CRect& pixels) override;
    uint32_t getX11WindowID() const override { return window; }

    void handleEvent(const xcb_generic_event_t& event) override;
    void paintDirty() override;

private:
    ChildWindow(std::shared_ptr<Connection> connection, uint32_t window,
                IPlatformFrameCallback& callback);
    bool makeSurfaces(void* visualType, int width, int height);
    void resizeSurfaces(int width, int height);
    void addDirty(const CRect& pixels);
    void onButton(const xcb_button_press_event_t& event, bool pressed);
    void onKey(const xcb_key_press_event_t& event, bool pressed);
    void onClientMessage(const xcb_client_message_event_t& event);
    bool canDraw() const;

    std::shared_ptr<Connection> connection;
    uint32_t window;
    IPlatformFrameCallback& callback;
    cairo_surface_t* surface = nullptr;
    cairo_surface_t* backBuffer = nullptr;
    int width = 0;
    int height = 0;
    CRect dirty;
    bool destroyedByServer = false;
    bool holdsRunLoop = false;
    // Expires with the window, so code that called out can tell whether it still exists.
    std::shared_ptr<char> lifetime = std::make_shared<char>();

    uint32_t lastClickTime = 0;
    uint8_t lastClickButton = 0;
    CPoint lastClickPosition;
    uint32_t clickCount = 0;
    std::bitset<256> keysDown;
};

} // namespace X11
} // namespace VSTGUI
