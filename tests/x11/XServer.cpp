// The test's X client.
#include "XServer.h"

#include <cairo/cairo.h>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace mfk::test
{

XServer::XServer()
{
    // Xvfb resets itself when its last client leaves and refuses connections meanwhile.
    int screenNumber = 0;
    // 200 attempts 20 ms apart, so about four seconds before giving up with connection left null.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        connection = xcb_connect(nullptr, &screenNumber);
        // xcb_connect reports failure through an error object, not through null, and that object
        // must be given back with xcb_disconnect as well.
        if (!xcb_connection_has_error(connection))
            break;
        xcb_disconnect(connection);
        connection = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!connection)
        return;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Walks to the screen the display name chose, stopping early if the server has fewer.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    screen = it.data;
}

XServer::~XServer()
{
    if (ok())
        for (xcb_window_t w : created)
            xcb_destroy_window(connection, w);
    xcb_disconnect(connection);
}

xcb_window_t XServer::createParent(int x, int y, int width, int height)
{
    // Keyboard focus as a window manager would leave it: following the pointer. A window that
    // took the focus and is gone by now may have left it nowhere.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                        XCB_CURRENT_TIME);
    xcb_window_t id = xcb_generate_id(connection);
    // In mask order: the background colour, then override-redirect, which keeps a window manager
    // from moving or framing the window. Root coordinates worked out by the tests rely on that.
    const uint32_t values[] = {0x202020, 1};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(connection, id);
    created.push_back(id);
    // The id is handed to code that uses it over another connection, so the server must know the
    // window before this returns.
    sync();
    return id;
}

void XServer::destroy(xcb_window_t window)
{
    xcb_destroy_window(connection, window);
    // Taken off the list so the destructor doesn't destroy the same id a second time.
    for (auto it = created.begin(); it != created.end(); ++it)
        if (*it == window)
        {
            created.erase(it);
            break;
        }
    sync();
}

uint32_t XServer::pixel(xcb_window_t window, int x, int y)
{
    const auto one = pixels(window, x, y, 1, 1);
    return one.empty() ? ~0u : one.front();
}

std::vector<uint32_t> XServer::pixels(xcb_window_t window, int x, int y, int width, int height)
{
    std::vector<uint32_t> out;
    if (width <= 0 || height <= 0)
        return out;
    auto* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (!image)
        return out;
    // Depth 24 (and 32) arrives as 32 bits a pixel: B, G, R, then pad or alpha when the server's
    // image byte order is LSB first, the other way round when MSB first. Any other layout is
    // refused rather than misread.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    int bitsPerPixel = 0, pad = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == image->depth)
        {
            bitsPerPixel = it.data->bits_per_pixel;
            pad = it.data->scanline_pad;
        }
    const int stride = pad > 0 ? (width * 32 + pad - 1) / pad * pad / 8 : 0;
    if ((image->depth == 24 || image->depth == 32) && bitsPerPixel == 32 && stride > 0 &&
        xcb_get_image_data_length(image) == stride * height)
    {
        const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        const uint8_t* data = xcb_get_image_data(image);
        out.reserve(static_cast<size_t>(width) * height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                const uint8_t* p = data + row * stride + column * 4;
                out.push_back(msbFirst ? uint32_t(p[1]) << 16 | p[2] << 8 | p[3]
                                       : uint32_t(p[2]) << 16 | p[1] << 8 | p[0]);
            }
    }
    std::free(image);
    return out;
}

// Leaves width and height untouched when it returns false.
bool XServer::geometry(xcb_window_t window, int& width, int& height)
{
    auto* g = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!g)
        return false;
    width = g->width;
    height = g->height;
    std::free(g);
    return true;
}

std::vector<xcb_window_t> XServer::children(xcb_window_t window)
{
    std::vector<xcb_window_t> result;
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    if (!tree)
        return result;
    // Points into the reply, so the ids are copied out before it is freed. An unknown window gives
    // an empty list, just as one without children does.
    auto* kids = xcb_query_tree_children(tree);
    result.assign(kids, kids + xcb_query_tree_children_length(tree));
    std::free(tree);
    return result;
}

bool XServer::savePng(xcb_window_t window, const std::string& path)
{
    int width = 0, height = 0;
    if (!geometry(window, width, height))
        return false;
    auto* image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        nullptr);
    if (!image)
        return false;
    bool written = false;
    // 24-bit depth arrives as 32 bits per pixel, which is Cairo's RGB24 layout.
    if (xcb_get_image_data_length(image) == width * height * 4)
    {
        // The surface uses the reply's memory without copying it, so it has to be destroyed before
        // the image is freed.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            xcb_get_image_data(image), CAIRO_FORMAT_RGB24, width, height, width * 4);
        written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
    }
    std::free(image);
    return written;
}

void XServer::moveTo(int rootX, int rootY)
{
    // Detail 0 makes the motion absolute, in root coordinates.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root,
                        static_cast<int16_t>(rootX), static_cast<int16_t>(rootY), 0);
    sync();
}

// Acts wherever the pointer is, so moveTo() has to come first.
void XServer::button(uint8_t button, bool press)
{
    xcb_test_fake_input(connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

// Goes to the focused window, which createParent() made the one under the pointer.
void XServer::key(uint8_t keycode, bool press)
{
    xcb_test_fake_input(connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode,
                        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

uint8_t XServer::keycodeOf(uint32_t keysym)
{
    // The XKB extension must be set up on this connection before the keymap can be read from it.
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return 0;
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    xkb_keymap* keymap = xkb_x11_keymap_new_from_device(
        context, connection, xkb_x11_get_core_keyboard_device_id(connection),
        XKB_KEYMAP_COMPILE_NO_FLAGS);
    uint8_t found = 0;
    if (keymap)
    {
        // Stops at the first key that matches. Core key events carry 8-bit keycodes, hence the
        // limit of 256, and 0 can mean not found because X keycodes start at 8.
        for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap);
             code <= xkb_keymap_max_keycode(keymap) && code < 256 && !found; ++code)
        {
            const xkb_keysym_t* syms = nullptr;
            // Looks only at the first layout without Shift: XKB_KEY_a is found on the usual
            // layouts, but XKB_KEY_A is not.
            int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
            for (int i = 0; i < count; ++i)
                if (syms[i] == keysym)
                    found = static_cast<uint8_t>(code);
        }
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return found;
}

// The server handles one connection's requests in order, so a reply to this small query means all
// earlier ones are done. Waiting for it also flushes the buffer.
void XServer::sync()
{
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

InputLock::InputLock()
{
    const char* display = std::getenv("DISPLAY");
    // One lock file per display, so tests on different servers don't wait for each other.
    const std::string path = std::string("/tmp/mfk-x11-input") + (display ? display : "") + ".lock";
    // Close-on-exec matters: a spawned program that inherited the descriptor would keep the lock
    // after this object is gone.
    fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    // Blocks until the current holder lets go. If the file could not be opened, the test goes on
    // without a lock.
    if (fd >= 0)
        flock(fd, LOCK_EX);
}

InputLock::~InputLock()
{
    // Closing the descriptor releases the lock. The file stays, so later holders lock the same
    // one.
    if (fd >= 0)
        ::close(fd);
}

} // namespace mfk::test
