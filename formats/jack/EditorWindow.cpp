#include "EditorWindow.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vxm::barvox::jack
{

namespace
{

constexpr const char* kTitle = "vxm Barvox";
// WM_CLASS: instance and class, each ended by a zero byte.
constexpr char kClass[] = "vxm-barvox\0vxm Barvox";

// WM_SIZE_HINTS as the ICCCM lays them out: flags, then 17 fields of 32 bits.
constexpr uint32_t kProgramSize = 8, kMinSize = 16, kMaxSize = 32;

} // namespace

EditorWindow::~EditorWindow()
{
    if (connection)
    {
        if (window)
            xcb_destroy_window(connection, window);
        xcb_flush(connection);
        xcb_disconnect(connection);
    }
}

xcb_atom_t EditorWindow::atom(const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

bool EditorWindow::create(int width, int height, std::string& why)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !display[0])
    {
        why = "DISPLAY is not set";
        return false;
    }
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
    {
        why = std::string("cannot open the display ") + display;
        xcb_disconnect(connection);
        connection = nullptr;
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    window = xcb_generate_id(connection);
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const auto length = static_cast<uint32_t>(std::strlen(kTitle));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, length, kTitle);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_NAME"),
                        atom("UTF8_STRING"), 8, length, kTitle);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                        XCB_ATOM_STRING, 8, sizeof kClass, kClass);
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    protocols = atom("WM_PROTOCOLS");
    deleteWindow = atom("WM_DELETE_WINDOW");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1,
                        &deleteWindow);
    setFixedSize(width, height);
    return true;
}

void EditorWindow::setFixedSize(int width, int height)
{
    uint32_t hints[18] = {};
    hints[0] = kProgramSize | kMinSize | kMaxSize;
    hints[3] = hints[5] = hints[7] = static_cast<uint32_t>(width);
    hints[4] = hints[6] = hints[8] = static_cast<uint32_t>(height);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         size);
    xcb_flush(connection);
}

void EditorWindow::show()
{
    xcb_map_window(connection, window);
    xcb_flush(connection);
}

int EditorWindow::fd() const
{
    return connection ? xcb_get_file_descriptor(connection) : -1;
}

bool EditorWindow::handleEvents()
{
    if (!connection || xcb_connection_has_error(connection))
        return false;
    while (xcb_generic_event_t* e = xcb_poll_for_event(connection))
    {
        if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE)
        {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == protocols && m->data.data32[0] == deleteWindow)
                closeRequested = true;
        }
        std::free(e);
    }
    return !closeRequested && !xcb_connection_has_error(connection);
}

} // namespace vxm::barvox::jack
