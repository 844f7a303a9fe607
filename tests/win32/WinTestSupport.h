// What the Windows window tests share: a host's top-level window, the thread's message loop,
// hardware input through SendInput, and the pixels a window shows.
#pragma once

#include "vstgui/lib/platform/win32/d2dimage.h"

#include <windows.h>

#include <cstdint>
#include <functional>

namespace mfk::wintest
{

// Dispatches messages until done() or the timeout; false on timeout.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 3000);

// A borderless top-level window at a known place on the screen, so that client and screen
// coordinates differ by its position only.
class HostWindow
{
public:
    HostWindow(int x, int y, int w, int h);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    HWND hwnd = nullptr;
};

// Mouse input; with MOUSEEVENTF_ABSOLUTE, x and y are screen pixels.
void mouse(DWORD flags, int x = 0, int y = 0, DWORD data = 0);
void key(WORD vk, bool down);

// The window's pixels as the screen shows them.
struct Capture
{
    explicit Capture(HWND hwnd);
    // 0xRRGGBB
    uint32_t at(int x, int y) const;
    VSTGUI::Win32::Image image;
};

} // namespace mfk::wintest
