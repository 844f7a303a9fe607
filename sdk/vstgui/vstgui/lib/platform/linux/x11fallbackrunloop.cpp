// The fallback run loop's thread: poll(2) over the registered descriptors and a wake pipe, with
// the timeout set by the next due timer.
#include "x11fallbackrunloop.h"

#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace VSTGUI
{
namespace X11
{

// Runs handlers on a background thread of its own. Registering or unregistering edits the lists
// under the mutex and writes to the wake pipe, so that a thread blocked in poll() looks at them
// again. run() drops the mutex around each callback and records the handler in inCallback, which
// unregistering from another thread waits on. The thread ends when both lists are empty, and the
// next registration starts a new one.
FallbackRunLoop& FallbackRunLoop::instance()
{
    static FallbackRunLoop loop;
    return loop;
}

FallbackRunLoop::FallbackRunLoop()
{
    // Non-blocking at both ends: the drain loop in run() stops when the pipe is empty, and wake()
    // never stalls on a full one. On failure the -1 makes both register methods refuse.
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        wakePipe[0] = wakePipe[1] = -1;
}

FallbackRunLoop::~FallbackRunLoop() noexcept
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake();
    // Joined with the mutex released, since the thread needs it to see stopping, and before the
    // pipe it polls is closed.
    if (thread.joinable())
        thread.join();
    for (int fd : wakePipe)
        if (fd >= 0)
            close(fd);
}

bool FallbackRunLoop::isLoopThread() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return std::this_thread::get_id() == loopThreadId;
}

bool FallbackRunLoop::registerEventHandler(int fd, IEventHandler* handler)
{
    if (fd < 0 || !handler || wakePipe[0] < 0)
        return false;
    std::unique_lock<std::mutex> lock(mutex);
    if (stopping)
        return false;
    auto same = [&](const Fd& e) { return e.handler == handler; };
    // A handler has one entry at most; registering it again replaces its descriptor.
    fds.erase(std::remove_if(fds.begin(), fds.end(), same), fds.end());
    fds.push_back({fd, handler});
    ensureThreadLocked(lock);
    lock.unlock();
    wake();
    return true;
}

bool FallbackRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    std::unique_lock<std::mutex> lock(mutex);
    auto same = [&](const Fd& e) { return e.handler == handler; };
    auto end = std::remove_if(fds.begin(), fds.end(), same);
    bool found = end != fds.end();
    fds.erase(end, fds.end());
    waitForCallbackLocked(lock, handler);
    lock.unlock();
    wake();
    return found;
}

bool FallbackRunLoop::registerTimer(uint64_t interval, ITimerHandler* handler)
{
    if (!handler || wakePipe[0] < 0)
        return false;
    std::unique_lock<std::mutex> lock(mutex);
    if (stopping)
        return false;
    auto same = [&](const Timer& t) { return t.handler == handler; };
    timers.erase(std::remove_if(timers.begin(), timers.end(), same), timers.end());
    // An interval of 0 becomes 1 ms; with a zero period the timer would be due on every pass and
    // the descriptors never polled.
    auto period = std::chrono::milliseconds(std::max<uint64_t>(interval, 1));
    timers.push_back({handler, period, Clock::now() + period});
    ensureThreadLocked(lock);
    lock.unlock();
    wake();
    return true;
}

bool FallbackRunLoop::unregisterTimer(ITimerHandler* handler)
{
    std::unique_lock<std::mutex> lock(mutex);
    auto same = [&](const Timer& t) { return t.handler == handler; };
    auto end = std::remove_if(timers.begin(), timers.end(), same);
    bool found = end != timers.end();
    timers.erase(end, timers.end());
    waitForCallbackLocked(lock, handler);
    lock.unlock();
    wake();
    return found;
}

void FallbackRunLoop::ensureThreadLocked(std::unique_lock<std::mutex>&)
{
    if (running)
        return;
    // A previous thread that found nothing to do has already left its loop under this lock.
    if (thread.joinable())
        thread.join();
    running = true;
    // The new thread blocks on the mutex the caller holds, so loopThreadId is set before it can
    // run a callback.
    thread = std::thread([this] { run(); });
    loopThreadId = thread.get_id();
}

// Another thread must not return from unregister while the handler is still being called: the
// caller may destroy it next. On the loop thread itself the callback is the caller.
void FallbackRunLoop::waitForCallbackLocked(std::unique_lock<std::mutex>& lock, const void* handler)
{
    if (std::this_thread::get_id() == loopThreadId)
        return;
    callbackDone.wait(lock, [&] { return inCallback != handler; });
}

void FallbackRunLoop::wake()
{
    if (wakePipe[1] >= 0)
    {
        char byte = 0;
        // A failed write on a full pipe does no harm: the unread bytes already there wake the
        // poll.
        [[maybe_unused]] auto written = write(wakePipe[1], &byte, 1);
    }
}

void FallbackRunLoop::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    std::vector<pollfd> polled;
    std::vector<Fd> watched;
    for (;;)
    {
        if (stopping || (fds.empty() && timers.empty()))
        {
            running = false;
            loopThreadId = {};
            return;
        }

        auto now = Clock::now();
        auto next = std::min_element(timers.begin(), timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next != timers.end() && next->due <= now)
        {
            // The due time moves on before the callback, while the iterator is still valid. With a
            // 10 ms period due at 100, running at 103 gives 110; running at 135 gives 145, so
            // missed ticks are dropped rather than made up.
            next->due += next->interval;
            if (next->due <= now)
                next->due = now + next->interval;
            ITimerHandler* handler = next->handler;
            inCallback = handler;
            lock.unlock();
            handler->onTimer();
            lock.lock();
            inCallback = nullptr;
            callbackDone.notify_all();
            // The callback may have changed either list, so everything is read afresh.
            continue;
        }

        int timeoutMs = -1;
        if (next != timers.end())
        {
            // Rounded up: 0.4 ms left would otherwise become a timeout of 0 and spin until the
            // timer is due.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(next->due - now);
            // The cap keeps the value within int. A timer 250,000 ms away just takes several
            // rounds of at most 60,000.
            timeoutMs = static_cast<int>(std::min<long long>(wait.count(), 60'000));
        }
        // Polling happens without the mutex, so it works on copies. The wake pipe takes slot 0,
        // which puts watched[i] at polled[i + 1].
        watched = fds;
        polled.assign(1, pollfd{wakePipe[0], POLLIN, 0});
        for (const Fd& e : watched)
            polled.push_back(pollfd{e.fd, POLLIN, 0});

        lock.unlock();
        int ready = poll(polled.data(), polled.size(), timeoutMs);
        if (ready > 0 && polled[0].revents)
        {
            char drain[64];
            while (read(wakePipe[0], drain, sizeof drain) > 0)
            {
            }
        }
        lock.lock();
        if (ready <= 0)
            continue;

        for (size_t i = 0; i < watched.size(); ++i)
        {
            // Any returned flag counts, including hang-up and error, so the handler gets to notice
            // a closed descriptor.
            if (!polled[i + 1].revents)
                continue;
            // An earlier callback in this round may have unregistered it.
            auto stillThere =
                std::find_if(fds.begin(), fds.end(),
                             [&](const Fd& e)
                             { return e.handler == watched[i].handler && e.fd == watched[i].fd; });
            if (stillThere == fds.end() || stopping)
                continue;
            IEventHandler* handler = watched[i].handler;
            inCallback = handler;
            lock.unlock();
            handler->onEvent();
            lock.lock();
            inCallback = nullptr;
            callbackDone.notify_all();
        }
    }
}

} // namespace X11
} // namespace VSTGUI
