// The X11 back end's entry points for the platform-neutral core: timers on the run loop and
// child windows that show frames. Stand-in only; VSTGUI has no such header.
#pragma once

#include "../iplatformframe.h"
#include "../iplatformtimer.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{
namespace X11
{

// Creates a timer that fires callback through the run loop current when it starts. Never null.
std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback& callback);

// Opens a child window of the X11 window parentId, sized pixels, that shows a frame. Null when
// the X connection or the window cannot be made. All windows share one connection, whose events
// run on the loop of the window that opened it: config's run loop when config is an
// X11::FrameConfig that carries one (which is then also RunLoop::init'ed while the window
// lives), else RunLoop::current().
std::unique_ptr<IPlatformFrame> createWindow(uint32_t parentId, const CRect& pixels,
                                             IPlatformFrameCallback& callback,
                                             const IPlatformFrameConfig* config = nullptr);

} // namespace X11
} // namespace VSTGUI
