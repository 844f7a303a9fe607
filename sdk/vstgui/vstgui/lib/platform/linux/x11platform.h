// The Linux platform's run loop: the host's, or the toolkit's own fallback.
#pragma once

#include "../../vstguifwd.h"
#include "../platform_x11.h"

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

} // namespace X11
} // namespace VSTGUI
