// The Linux back end: the host's run loop, timers on it, and X11 child windows for frames.
#pragma once

#include "../iplatformframe.h"
#include "../iplatformtimer.h"
#include "../platform_x11.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{
namespace X11
{

// The process's run loop. A host adapter calls init with the host's loop before frames open
// (nested calls count; the first loop given stays until the matching number of exit calls).
//
// Without a host loop, timers and windows run on the fallback loop: a thread of the toolkit's
// own that is started on the first registration and ends when nothing is registered. Timer and
// window callbacks then arrive on that thread, not on the host's UI thread, so a caller must not
// touch the frame from another thread while the fallback carries it.
struct RunLoop
{
    static void init(const SharedPointer<IRunLoop>& runLoop);
    static void exit();
    // The host's loop given to init, or null.
    static const SharedPointer<IRunLoop> get();
    // The host's loop, or the fallback loop when there is none. Never null.
    static SharedPointer<IRunLoop> current();
};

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
