// The Linux back end: the host's run loop, timers on it, and X11 child windows for frames.
#pragma once

#include "../iplatformframe.h"
#include "../iplatformtimer.h"

#include <cstdint>
#include <memory>

namespace VSTGUI {
namespace X11 {

// Creates a timer that fires callback on the UI thread through the current run loop (or the
// fallback loop when no host run loop is set). Never null.
std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback& callback);

// Opens a child window of the X11 window parentId, sized pixels, that shows a frame. Null when
// the X connection or the window cannot be made.
std::unique_ptr<IPlatformFrame> createWindow(uint32_t parentId, const CRect& pixels,
                                             IPlatformFrameCallback& callback);

} // namespace X11
} // namespace VSTGUI
