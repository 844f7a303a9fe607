// The shared xcb connection and its event dispatch.
#include "x11connection.h"

#include <cairo/cairo.h>

#include <cstdlib>
#include <vector>

namespace VSTGUI
{
namespace X11
{
namespace
{

// Opens the process's xcb connection and routes what arrives on it. acquire() hands out the open
// connection, or makes one and registers it with the run loop; the loop then calls onEvent(),
// which drains the queue, passes each event to the client registered for its window and afterwards
// lets the clients paint. Just a weak reference is kept here, so the connection lives as long as
// its holders. Client pointers are not owned: a window has to be taken out with removeClient()
// before it is destroyed.
struct Shared
{
    std::mutex mutex;
    std::weak_ptr<Connection> connection;
};

Shared& shared()
{
    static Shared state;
    return state;
}

// The window an event is about; 0 for events no window handles.
xcb_window_t targetOf(const xcb_generic_event_t& event)
{
    // The top bit marks events sent by another client through SendEvent. A client message can
    // arrive as 161 (33 + 128); masking gives 33, so it still matches its case.
    switch (event.response_type & 0x7f)
    {
    case XCB_EXPOSE:
        return reinterpret_cast<const xcb_expose_event_t&>(event).window;
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
        return reinterpret_cast<const xcb_button_press_event_t&>(event).event;
    case XCB_MOTION_NOTIFY:
        return reinterpret_cast<const xcb_motion_notify_event_t&>(event).event;
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
        return reinterpret_cast<const xcb_enter_notify_event_t&>(event).event;
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
        return reinterpret_cast<const xcb_key_press_event_t&>(event).event;
    case XCB_CONFIGURE_NOTIFY:
        return reinterpret_cast<const xcb_configure_notify_event_t&>(event).window;
    case XCB_MAP_NOTIFY:
        return reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
    case XCB_CLIENT_MESSAGE:
        return reinterpret_cast<const xcb_client_message_event_t&>(event).window;
    default:
        return 0;
    }
}

xcb_atom_t internedAtom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    auto* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

} // namespace

std::shared_ptr<Connection> Connection::acquire(const SharedPointer<IRunLoop>& loop)
{
    auto& state = shared();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A connection whose server has gone is passed over and replaced, even while older holders
    // keep it alive.
    if (auto open = state.connection.lock(); open && open->alive())
        return open;
    if (!loop)
        return nullptr;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c))
    {
        // xcb_connect returns an object even when it fails, and that object still has to be
        // disconnected.
        if (c)
            xcb_disconnect(c);
        return nullptr;
    }
    std::shared_ptr<Connection> made(new Connection(c, loop));
    if (!loop->registerEventHandler(xcb_get_file_descriptor(c), made.get()))
    {
        // Nothing was registered, so the destructor must find no loop to unregister from.
        made->loop = nullptr;
        return nullptr;
    }
    state.connection = made;
    return made;
}

Connection::Connection(xcb_connection_t* connection, SharedPointer<IRunLoop> loop)
    : connection(connection), loop(std::move(loop))
{
    keys.attach(connection);
    // Both asked at once: one round trip.
    auto infoCookie = xcb_intern_atom(connection, 0, 12, "_XEMBED_INFO");
    auto embedCookie = xcb_intern_atom(connection, 0, 7, "_XEMBED");
    xembedInfo = internedAtom(connection, infoCookie);
    xembed = internedAtom(connection, embedCookie);
}

Connection::~Connection() noexcept
{
    leaveRunLoop();
    keys.detach();
    if (cairoDevice)
    {
        cairo_device_finish(cairoDevice);
        cairo_device_destroy(cairoDevice);
    }
    xcb_disconnect(connection);
}

void Connection::leaveRunLoop()
{
    // The local copy keeps the loop alive through the call. Clearing the member first makes a
    // second call do nothing, such as the destructor's after the server was lost.
    if (auto leaving = loop)
    {
        loop = nullptr;
        leaving->unregisterEventHandler(this);
    }
}

void Connection::holdCairoDevice(cairo_device_t* device)
{
    if (!cairoDevice && device)
        cairoDevice = cairo_device_reference(device);
}

bool Connection::alive() const
{
    return xcb_connection_has_error(connection) == 0;
}

const xcb_screen_t* Connection::screenWithRoot(xcb_window_t root) const
{
    // The screens lie in setup data owned by the connection, so the returned pointer is valid
    // until the disconnect.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it))
        if (it.data->root == root)
            return it.data;
    return nullptr;
}

xcb_visualtype_t* Connection::visualType(const xcb_screen_t& screen, xcb_visualid_t visual) const
{
    for (auto depth = xcb_screen_allowed_depths_iterator(&screen); depth.rem;
         xcb_depth_next(&depth))
        for (auto type = xcb_depth_visuals_iterator(depth.data); type.rem;
             xcb_visualtype_next(&type))
            if (type.data->visual_id == visual)
                return type.data;
    return nullptr;
}

void Connection::addClient(xcb_window_t window, IConnectionClient* client)
{
    std::lock_guard<std::recursive_mutex> lock(dispatching);
    clients[window] = client;
}

void Connection::removeClient(xcb_window_t window)
{
    std::lock_guard<std::recursive_mutex> lock(dispatching);
    clients.erase(window);
}

void Connection::onEvent()
{
    // A window closed from inside its own event may release the last reference to us.
    auto self = weak_from_this().lock();
    if (!self)
        return;
    std::lock_guard<std::recursive_mutex> lock(dispatching);

    xcb_generic_event_t* raw = xcb_poll_for_event(connection);
    for (;;)
    {
        for (; raw; raw = xcb_poll_for_event(connection))
        {
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(raw, &std::free);
            if ((event->response_type & 0x7f) == XCB_MAPPING_NOTIFY)
                keys.reload();
            // Looked up per event: an earlier event's handler may have closed this window.
            auto client = clients.find(targetOf(*event));
            if (client != clients.end())
                client->second->handleEvent(*event);
        }

        if (!alive())
        {
            // The server is gone; its descriptor would wake the loop forever.
            leaveRunLoop();
            return;
        }

        std::vector<xcb_window_t> windows;
        windows.reserve(clients.size());
        for (auto& entry : clients)
            windows.push_back(entry.first);
        for (xcb_window_t window : windows)
        {
            auto client = clients.find(window);
            if (client != clients.end())
                client->second->paintDirty();
        }
        xcb_flush(connection);
        // While it writes (a paint's image, the flush), xcb also reads what the server sent
        // meanwhile into its queue, where the run loop's wait on the descriptor cannot see it: a
        // click made during a paint would wait there for the next event.
        raw = xcb_poll_for_queued_event(connection);
        if (!raw)
            return;
    }
}

} // namespace X11
} // namespace VSTGUI
