// X11 timers: each running timer is one registration with the run loop.
#include "x11timer.h"
#include "x11backend.h"
#include "x11platform.h"

namespace VSTGUI
{
namespace X11
{

Timer::~Timer() noexcept
{
    stop();
}

bool Timer::start(uint32_t periodMs)
{
    stop();
    loop = RunLoop::current();
    active = true;
    if (loop->registerTimer(periodMs, this))
        return true;
    active = false;
    loop = nullptr;
    return false;
}

bool Timer::stop()
{
    if (!loop)
        return false;
    // Cleared first: a loop that still holds a due call for this timer must find it stopped.
    active = false;
    auto leaving = loop;
    loop = nullptr;
    leaving->unregisterTimer(this);
    return true;
}

// The callback may destroy this timer, so nothing here touches a member after it.
void Timer::onTimer()
{
    if (active)
        callback.fire();
}

std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback& callback)
{
    return std::make_unique<Timer>(callback);
}

} // namespace X11
} // namespace VSTGUI
