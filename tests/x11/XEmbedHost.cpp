// The test's XEmbed embedder.
#include "XEmbedHost.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace mfk::test
{
namespace
{

// The flag an embedder reads as "the client maps itself": editorhost refuses a client that
// claims it is mapped already.
constexpr uint32_t kXEmbedMapped = 1;

} // namespace

XEmbedHost::XEmbedHost(XServer& server) : server(server) {}

// Asks the server to create the atom if the name is new, so XCB_ATOM_NONE comes back only when the
// request itself fails. Each call waits for a reply.
xcb_atom_t XEmbedHost::atom(const char* name)
{
    xcb_connection_t* c = server.xcb();
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

xcb_window_t XEmbedHost::open(int x, int y, int w, int h)
{
    xcb_connection_t* c = server.xcb();
    topWindow = server.createParent(x, y, w, h);
    socketWindow = xcb_generate_id(c);
    // The values go in the order of the mask bits, lowest first: back pixel, then event mask.
    // SUBSTRUCTURE_NOTIFY is what makes the server report windows created in the socket, which
    // embed() waits for.
    const uint32_t values[] = {0x202020,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, socketWindow, topWindow, 0, 0,
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, socketWindow);
    width = w;
    height = h;
    // Forgets an earlier client, so send() does nothing until a new one is taken in.
    clientWindow = 0;
    // After this round trip the events of our own create and map calls have arrived, so the loop
    // below can drop them.
    server.sync();
    // Only what happens in the socket from now on counts.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(c))
        std::free(stale);
    return socketWindow;
}

bool XEmbedHost::embed()
{
    xcb_connection_t* c = server.xcb();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end)
    {
        // Polls instead of blocking, so the five second limit holds even when no event comes.
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(xcb_poll_for_event(c),
                                                                         &std::free);
        if (!event)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        // The top bit marks events sent by another client, so it is masked off before comparing.
        if ((event->response_type & 0x7f) != XCB_CREATE_NOTIFY)
            continue;
        const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(*event);
        if (created.parent == socketWindow)
            return takeIn(created.window);
    }
    why = "no window was created in the socket";
    return false;
}

bool XEmbedHost::takeIn(xcb_window_t window)
{
    xcb_connection_t* c = server.xcb();
    const xcb_atom_t info = atom("_XEMBED_INFO");
    // The length counts 32-bit units: two of them are the 8 bytes holding version and flags.
    auto* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, info, info, 0, 2), nullptr);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(reply, &std::free);
    // A window without the property gives a reply of type None, so it is refused here as well.
    if (!reply || reply->type != info || reply->format != 32 ||
        xcb_get_property_value_length(reply) < 8)
    {
        why = "XGetWindowProperty for _XEMBED_INFO failed";
        return false;
    }
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    if (values[1] & kXEmbedMapped)
    {
        why = "Window already mapped error";
        return false;
    }
    version = values[0];
    // Set before the first send(), which returns early without a client; version must be known
    // too, as each message carries it.
    clientWindow = window;
    why.clear();

    send(kEmbeddedNotify);
    xcb_map_window(c, window);
    const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    // Gives the client the size of the socket, whatever size it was created with.
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    send(kWindowActivate);
    send(kFocusIn);
    return true;
}

void XEmbedHost::send(Message message, uint32_t detail)
{
    if (!clientWindow)
        return;
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = clientWindow;
    event.type = atom("_XEMBED");
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = message;
    event.data.data32[2] = detail;
    event.data.data32[3] = socketWindow;
    event.data.data32[4] = version;
    // With an empty event mask the message goes to the client that created the window, whatever
    // events it selected.
    xcb_send_event(server.xcb(), 0, clientWindow, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests, so without this the message could stay unsent while the test waits for
    // its effect.
    server.sync();
}

} // namespace mfk::test
