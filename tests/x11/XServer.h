// A test's own client of the X server: a parent window like a host's, pixels read back, input
// sent through the XTest extension, keycodes looked up in the server's keymap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace mfk::test
{

class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return connection && !xcb_connection_has_error(connection); }
    xcb_connection_t* xcb() const { return connection; }

    // A mapped top-level window at (x, y) on the root, as a host's editor window.
    xcb_window_t createParent(int x, int y, int width, int height);
    void destroy(xcb_window_t window);

    // Pixel as 0xRRGGBB of window at (x, y); ~0u when it cannot be read.
    uint32_t pixel(xcb_window_t window, int x, int y);
    // The window's pixels as 0xRRGGBB in the rectangle at (x, y), row by row, read in one
    // request; empty when they cannot be read.
    std::vector<uint32_t> pixels(xcb_window_t window, int x, int y, int width, int height);
    bool geometry(xcb_window_t window, int& width, int& height);
    std::vector<xcb_window_t> children(xcb_window_t window);
    // Writes the window's content as a PNG.
    bool savePng(xcb_window_t window, const std::string& path);

    // Synthetic input through the server; positions are in root coordinates.
    void moveTo(int rootX, int rootY);
    void button(uint8_t button, bool press);
    void key(uint8_t keycode, bool press);
    // The keycode that types keysym at the first level, 0 when the keymap has none.
    uint8_t keycodeOf(uint32_t keysym);
    void sync();

private:
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    std::vector<xcb_window_t> created;
};

// Held while a test moves the server's one pointer or types: test processes share the server.
class InputLock
{
public:
    InputLock();
    ~InputLock();
    InputLock(const InputLock&) = delete;
    InputLock& operator=(const InputLock&) = delete;

private:
    int fd = -1;
};

} // namespace mfk::test
