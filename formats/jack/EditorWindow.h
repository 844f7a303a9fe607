// The standalone's top-level X11 window that the editor opens in: titled "vxm Barvox", as large
// as the editor and not resizable by the user, quitting when the window manager closes it.
#pragma once

#include <cstdint>
#include <string>
#include <xcb/xcb.h>

namespace vxm::barvox::jack
{

class EditorWindow
{
public:
    EditorWindow() = default;
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Connects to the display ($DISPLAY) and makes the window, not yet shown; false with the
    // reason in why.
    bool create(int width, int height, std::string& why);
    // Sets the size the user cannot change (minimum = maximum) and resizes the window.
    void setFixedSize(int width, int height);
    void show();

    xcb_window_t id() const { return window; }
    int fd() const;
    // Reads what the server sent; false once the window was closed or the display went away.
    bool handleEvents();
    bool closed() const { return closeRequested; }

private:
    xcb_atom_t atom(const char* name);

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t protocols = 0, deleteWindow = 0;
    bool closeRequested = false;
};

} // namespace vxm::barvox::jack
