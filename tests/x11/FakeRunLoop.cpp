// The test run loop. Dispatch re-checks each registration before calling it, because a
// callback may unregister others (or itself), as a host's loop must allow.
#include "FakeRunLoop.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace mfk::test
{

using namespace VSTGUI::X11;

bool FakeRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    if (refuseRegistrations || fd < 0 || !handler)
        return false;
    unregisterEventHandler(handler);
    handlers.push_back({fd, handler});
    return true;
}

bool FakeRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    auto end = std::remove_if(handlers.begin(), handlers.end(),
                              [&](const Fd& e) { return e.handler == handler; });
    bool found = end != handlers.end();
    handlers.erase(end, handlers.end());
    return found;
}

bool FakeRunLoop::registerTimer(uint64_t interval, ITimerHandler* handler)
{
    if (refuseRegistrations || !handler)
        return false;
    unregisterTimer(handler);
    interval = std::max<uint64_t>(interval, 1);
    timers.push_back({handler, interval, now + interval});
    return true;
}

bool FakeRunLoop::unregisterTimer(ITimerHandler* handler)
{
    auto end = std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.handler == handler; });
    bool found = end != timers.end();
    timers.erase(end, timers.end());
    return found;
}

uint64_t FakeRunLoop::intervalOf(const ITimerHandler* handler) const
{
    for (const Timer& t : timers)
        if (t.handler == handler)
            return t.interval;
    return 0;
}

void FakeRunLoop::advance(uint64_t ms)
{
    const uint64_t target = now + ms;
    for (;;)
    {
        auto next = std::min_element(timers.begin(), timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next == timers.end() || next->due > target)
            break;
        now = next->due;
        next->due += next->interval;
        next->handler->onTimer(); // may add, remove or destroy timers
    }
    now = target;
}

bool FakeRunLoop::dispatchReady(int timeoutMs)
{
    std::vector<Fd> watched = handlers;
    std::vector<pollfd> polled;
    for (const Fd& e : watched)
        polled.push_back({e.fd, POLLIN, 0});
    if (poll(polled.data(), polled.size(), timeoutMs) <= 0)
        return false;
    for (size_t i = 0; i < watched.size(); ++i)
    {
        if (!polled[i].revents)
            continue;
        bool still = std::any_of(
            handlers.begin(), handlers.end(),
            [&](const Fd& e) { return e.handler == watched[i].handler && e.fd == watched[i].fd; });
        if (still)
            watched[i].handler->onEvent();
    }
    return true;
}

bool FakeRunLoop::pumpUntil(const std::function<bool()>& done, int maxMs)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        dispatchReady(10);
    }
    return true;
}

void FakeRunLoop::pumpFor(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        dispatchReady(5);
}

} // namespace mfk::test
