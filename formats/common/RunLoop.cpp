#include "formats/common/RunLoop.h"

#include "formats/common/QueryInterface.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

namespace mfk::format
{

using namespace Steinberg;

RunLoop::~RunLoop() = default;

tresult PLUGIN_API RunLoop::queryInterface(const TUID iid, void** obj)
{
    return answerQuery<Linux::IRunLoop>(this, iid, obj);
}

tresult PLUGIN_API RunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                 Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    for (const Fd& f : fds)
        if (f.handler == handler && f.fd == fd)
            return kResultFalse;
    fds.push_back({nextId++, fd, handler, nullptr});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto before = fds.size();
    fds.erase(std::remove_if(fds.begin(), fds.end(),
                             [&](const Fd& f) { return handler && f.handler == handler; }),
              fds.end());
    return fds.size() != before ? kResultOk : kResultFalse;
}

tresult PLUGIN_API RunLoop::registerTimer(Linux::ITimerHandler* handler,
                                          Linux::TimerInterval milliseconds)
{
    if (!handler || milliseconds == 0)
        return kInvalidArgument;
    for (const Timer& t : timers)
        if (t.handler == handler)
            return kResultFalse;
    const auto period = std::chrono::milliseconds(milliseconds);
    timers.push_back({nextId++, handler, nullptr, period, Clock::now() + period});
    return kResultOk;
}

tresult PLUGIN_API RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto before = timers.size();
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [&](const Timer& t) { return handler && t.handler == handler; }),
                 timers.end());
    return timers.size() != before ? kResultOk : kResultFalse;
}

int RunLoop::watch(int fd, std::function<void()> onReadable)
{
    fds.push_back({nextId, fd, nullptr, std::move(onReadable)});
    return nextId++;
}

int RunLoop::every(uint32_t milliseconds, std::function<void()> call)
{
    const auto period = std::chrono::milliseconds(std::max<uint32_t>(milliseconds, 1));
    timers.push_back({nextId, nullptr, std::move(call), period, Clock::now() + period});
    return nextId++;
}

void RunLoop::remove(int id)
{
    fds.erase(std::remove_if(fds.begin(), fds.end(), [&](const Fd& f) { return f.id == id; }),
              fds.end());
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.id == id; }),
        timers.end());
}

bool RunLoop::registered(int id) const
{
    return std::any_of(fds.begin(), fds.end(), [&](const Fd& f) { return f.id == id; }) ||
           std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.id == id; });
}

int RunLoop::msUntilNextTimer(Clock::time_point now) const
{
    int ms = -1;
    for (const Timer& t : timers)
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(t.due - now).count();
        const int clamped = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
        ms = ms < 0 ? clamped : std::min(ms, clamped);
    }
    return ms;
}

int RunLoop::runDue()
{
    return dispatch(0);
}

int RunLoop::wait(int maxMs)
{
    const int timers = msUntilNextTimer(Clock::now());
    int timeout = maxMs;
    if (timers >= 0)
        timeout = maxMs < 0 ? timers : std::min(maxMs, timers);
    return dispatch(timeout);
}

int RunLoop::dispatch(int timeoutMs)
{
    // Copies, so that handlers may change the lists; each still registered when its turn
    // comes is called.
    std::vector<pollfd> polled;
    std::vector<Fd> watched = fds;
    polled.reserve(watched.size());
    for (const Fd& f : watched)
        polled.push_back({f.fd, POLLIN, 0});
    int ran = 0;
    int ready = ::poll(polled.data(), polled.size(), timeoutMs);
    if (ready < 0 && errno != EINTR)
        ready = 0;
    for (size_t i = 0; ready > 0 && i < watched.size(); ++i)
    {
        if (!(polled[i].revents & (POLLIN | POLLHUP | POLLERR)) || !registered(watched[i].id))
            continue;
        ++ran;
        if (watched[i].handler)
            watched[i].handler->onFDIsSet(watched[i].fd);
        else
            watched[i].call();
    }
    const Clock::time_point now = Clock::now();
    std::vector<Timer> due;
    for (Timer& t : timers)
        if (t.due <= now)
        {
            due.push_back(t);
            // A loop that fell behind fires once and goes on from now.
            t.due = std::max(t.due + t.period, now);
        }
    for (const Timer& t : due)
    {
        if (!registered(t.id))
            continue;
        ++ran;
        if (t.handler)
            t.handler->onTimer();
        else
            t.call();
    }
    return ran;
}

} // namespace mfk::format
