#include "host/RunLoop.h"

#include <algorithm>

namespace mfk::host
{

using namespace Steinberg;
using namespace Steinberg::Linux;

IMPLEMENT_FUNKNOWN_METHODS(RunLoop, IRunLoop, IRunLoop::iid)

RunLoop::RunLoop(){FUNKNOWN_CTOR}

tresult PLUGIN_API RunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (!handler)
        return kInvalidArgument;
    handlers.push_back({handler, fd});
    ++handlerRegistrations;
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(IEventHandler* handler)
{
    const auto before = handlers.size();
    handlers.erase(std::remove_if(handlers.begin(), handlers.end(),
                                  [handler](const Handler& h) { return h.handler == handler; }),
                   handlers.end());
    if (handlers.size() == before)
        return kResultFalse;
    ++handlerUnregistrations;
    return kResultOk;
}

tresult PLUGIN_API RunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (!handler)
        return kInvalidArgument;
    timers.push_back({handler, milliseconds, 0});
    ++timerRegistrations;
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(ITimerHandler* handler)
{
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [handler](const Timer& t) { return t.handler == handler; }),
                 timers.end());
    if (timers.size() == before)
        return kResultFalse;
    ++timerUnregistrations;
    return kResultOk;
}

bool RunLoop::timerRegistered(ITimerHandler* handler) const
{
    return std::any_of(timers.begin(), timers.end(),
                       [handler](const Timer& t) { return t.handler == handler; });
}

// Callbacks may register or unregister timers and handlers, so each pass works on a snapshot
// and skips entries that went away meanwhile.
void RunLoop::fireTimers()
{
    const std::vector<Timer> snapshot = timers;
    for (const Timer& t : snapshot)
    {
        if (!timerRegistered(t.handler))
            continue;
        ++timerCalls;
        t.handler->onTimer();
    }
}

void RunLoop::advance(uint64 ms)
{
    std::vector<ITimerHandler*> due;
    for (Timer& t : timers)
    {
        t.elapsed += ms;
        const uint64 period = std::max<uint64>(t.period, 1);
        for (; t.elapsed >= period; t.elapsed -= period)
            due.push_back(t.handler);
    }
    for (ITimerHandler* handler : due)
    {
        if (!timerRegistered(handler))
            continue;
        ++timerCalls;
        handler->onTimer();
    }
}

void RunLoop::fireEvents()
{
    const std::vector<Handler> snapshot = handlers;
    for (const Handler& h : snapshot)
    {
        const bool registered =
            std::any_of(handlers.begin(), handlers.end(),
                        [&h](const Handler& x) { return x.handler == h.handler && x.fd == h.fd; });
        if (!registered)
            continue;
        ++eventCalls;
        h.handler->onFDIsSet(h.fd);
    }
}

} // namespace mfk::host
