// The run loop used when the host offers none: a private thread that polls the registered file
// descriptors and fires the registered timers.
#pragma once

#include "../platform_x11.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace VSTGUI
{
namespace X11
{

class FallbackRunLoop final : public IRunLoop
{
public:
    // The process's one fallback loop; it lives until the module is unloaded.
    static FallbackRunLoop& instance();

    bool registerEventHandler(int fd, IEventHandler* handler) override;
    bool unregisterEventHandler(IEventHandler* handler) override;
    bool registerTimer(uint64_t interval, ITimerHandler* handler) override;
    bool unregisterTimer(ITimerHandler* handler) override;

    // Lifetime is the module's, so counting references has nothing to do.
    void remember() override {}
    void forget() override {}

    // True on the loop's own thread, where callbacks arrive.
    bool isLoopThread() const;

    ~FallbackRunLoop() noexcept override;

private:
    using Clock = std::chrono::steady_clock;
    struct Fd
    {
        int fd;
        IEventHandler* handler;
    };
    struct Timer
    {
        ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };

    FallbackRunLoop();
    void run();
    void ensureThreadLocked(std::unique_lock<std::mutex>& lock);
    void waitForCallbackLocked(std::unique_lock<std::mutex>& lock, const void* handler);
    void wake();

    mutable std::mutex mutex;
    std::condition_variable callbackDone;
    std::vector<Fd> fds;
    std::vector<Timer> timers;
    const void* inCallback{nullptr};
    bool running{false};
    bool stopping{false};
    std::thread thread;
    std::thread::id loopThreadId;
    int wakePipe[2]{-1, -1};
};

} // namespace X11
} // namespace VSTGUI
