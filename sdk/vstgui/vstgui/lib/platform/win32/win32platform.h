// The Windows back end: child windows of the host's HWND for frames, and Win32 timers.
#pragma once

#include "../../events.h"
#include "../iplatformframe.h"
#include "../iplatformtimer.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{
namespace Win32
{

// A timer that fires callback from the message loop of the thread that starts it. Never null.
std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback& callback);

// Opens a child window of parent (an HWND), sized pixels, that shows a frame. It draws into an
// off-screen image and copies that to the window in one go. Null when the window cannot be made.
std::unique_ptr<IPlatformFrame> createWindow(void* parent, const CRect& pixels,
                                             IPlatformFrameCallback& callback);

// Implemented by the platform frame of a frame opened on an HWND.
class IWin32Frame
{
public:
    virtual ~IWin32Frame() noexcept = default;
    virtual void* getHWND() const = 0;
};

// The toolkit's key for a Win32 virtual-key code; None for keys that only type characters.
VirtualKey virtualKeyOf(unsigned vk, bool extended);

} // namespace Win32
} // namespace VSTGUI
