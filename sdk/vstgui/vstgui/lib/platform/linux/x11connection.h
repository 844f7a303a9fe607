// The process's one xcb connection: opened for the first window, shared by all of them, closed
// with the last. It reads the X events on the run loop and hands each to its window.
#pragma once

#include "../platform_x11.h"
#include "x11keyboard.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <xcb/xcb.h>

typedef struct _cairo_device cairo_device_t;

namespace VSTGUI
{
namespace X11
{

// What a window offers the connection.
class IConnectionClient
{
public:
    virtual ~IConnectionClient() noexcept = default;
    virtual void handleEvent(const xcb_generic_event_t& event) = 0;
    // Called once the queue is drained, so a burst of exposes and invalidations draws once.
    virtual void paintDirty() = 0;
};

class Connection final : public IEventHandler, public std::enable_shared_from_this<Connection>
{
public:
    // The shared connection, opened on DISPLAY and registered with loop if none is open. Null
    // when the server cannot be reached or the loop refuses the connection's descriptor.
    static std::shared_ptr<Connection> acquire(const SharedPointer<IRunLoop>& loop);
    ~Connection() noexcept override;

    xcb_connection_t* xcb() const { return connection; }
    // False once the server has gone away; nothing is drawn or sent after that.
    bool alive() const;
    const xcb_screen_t* screenWithRoot(xcb_window_t root) const;
    xcb_visualtype_t* visualType(const xcb_screen_t& screen, xcb_visualid_t visual) const;
    Keyboard& keyboard() { return keys; }
    // The XEmbed protocol's atoms (_XEMBED_INFO and _XEMBED); XCB_ATOM_NONE when the server did
    // not give them.
    xcb_atom_t xembedInfoAtom() const { return xembedInfo; }
    xcb_atom_t xembedAtom() const { return xembed; }
    // Cairo caches its state per xcb connection; it is finished before the disconnect, or a
    // later connection at the same address would find the stale state.
    void holdCairoDevice(cairo_device_t* device);

    void addClient(xcb_window_t window, IConnectionClient* client);
    void removeClient(xcb_window_t window);

    // Held while events are dispatched; windows take it too, so under the fallback loop (another
    // thread) a window is never changed or destroyed halfway through one of its own events.
    std::recursive_mutex& dispatchMutex() { return dispatching; }

    void onEvent() override;

private:
    Connection(xcb_connection_t* connection, SharedPointer<IRunLoop> loop);
    void leaveRunLoop();

    xcb_connection_t* connection;
    SharedPointer<IRunLoop> loop;
    Keyboard keys;
    xcb_atom_t xembedInfo = XCB_ATOM_NONE;
    xcb_atom_t xembed = XCB_ATOM_NONE;
    cairo_device_t* cairoDevice = nullptr;
    std::recursive_mutex dispatching;
    std::unordered_map<xcb_window_t, IConnectionClient*> clients;
};

} // namespace X11
} // namespace VSTGUI
