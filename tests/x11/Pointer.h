// A user's pointer gestures on an editor in a test's parent window, in the editor's base units:
// the window raised first (other tests' windows may lie over it), each step left to settle in
// the test's own loop.
#pragma once

#include "tests/x11/XServer.h"

#include <functional>

namespace mfk::test
{

struct PointerPlace
{
    XServer& server;
    xcb_window_t parent;
    int originX, originY; // the parent's place on the screen
    double zoom;
    std::function<void()> settle;
};

inline void pointerMove(const PointerPlace& at, double x, double y)
{
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(at.server.xcb(), at.parent, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    at.server.moveTo(at.originX + static_cast<int>(x * at.zoom),
                     at.originY + static_cast<int>(y * at.zoom));
    at.settle();
}

inline void pointerClick(const PointerPlace& at, double x, double y)
{
    pointerMove(at, x, y);
    at.server.button(1, true);
    at.settle();
    at.server.button(1, false);
    at.settle();
}

inline void pointerDrag(const PointerPlace& at, double x, double fromY, double toY)
{
    pointerMove(at, x, fromY);
    at.server.button(1, true);
    at.settle();
    for (int i = 1; i <= 6; ++i)
        pointerMove(at, x, fromY + (toY - fromY) * i / 6);
    at.server.button(1, false);
    at.settle();
}

} // namespace mfk::test
