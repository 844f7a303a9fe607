// An embedder that takes plug-in windows in as the SDK's editorhost does: a socket window in a
// top-level, the _XEMBED_INFO of a window created in it read and a window without it refused,
// then EMBEDDED_NOTIFY, the window mapped and sized, WINDOW_ACTIVATE and FOCUS_IN.
#pragma once

#include "XServer.h"

#include <cstdint>
#include <string>
#include <xcb/xcb.h>

namespace mfk::test
{

class XEmbedHost
{
public:
    enum Message : uint32_t
    {
        kEmbeddedNotify = 0,
        kWindowActivate = 1,
        kWindowDeactivate = 2,
        kFocusIn = 4,
        kFocusOut = 5,
    };

    // Works on server's connection, which then also carries the socket's events.
    explicit XEmbedHost(XServer& server);

    // A top-level at (x, y) on the root with a socket of the same size at its origin; the
    // socket is the window a plug-in opens in.
    xcb_window_t open(int x, int y, int width, int height);
    // Waits up to five seconds for a window created in the socket and takes it in. False when
    // none came or it was refused; refusal() then says why.
    bool embed();
    // One XEMBED message to the window taken in, as the embedder sends them.
    void send(Message message, uint32_t detail = 0);

    xcb_window_t topLevel() const { return topWindow; }
    xcb_window_t socket() const { return socketWindow; }
    xcb_window_t client() const { return clientWindow; }
    // The protocol version the window taken in announced.
    uint32_t clientVersion() const { return version; }
    const std::string& refusal() const { return why; }

private:
    bool takeIn(xcb_window_t window);
    xcb_atom_t atom(const char* name);

    XServer& server;
    xcb_window_t topWindow = 0;
    xcb_window_t socketWindow = 0;
    xcb_window_t clientWindow = 0;
    int width = 0, height = 0;
    uint32_t version = 0;
    std::string why;
};

} // namespace mfk::test
