// A platform timer on the X11 run loop: registered while it runs, unregistered when stopped or
// destroyed.
#pragma once

#include "../iplatformtimer.h"
#include "../platform_x11.h"

#include <atomic>

namespace VSTGUI
{
namespace X11
{

class Timer final : public IPlatformTimer, public ITimerHandler
{
public:
    explicit Timer(IPlatformTimerCallback& callback) : callback(callback) {}
    ~Timer() noexcept override;

    bool start(uint32_t periodMs) override;
    bool stop() override;
    void onTimer() override;

private:
    IPlatformTimerCallback& callback;
    // The loop it was registered with, so it leaves the same one even if the current changes.
    SharedPointer<IRunLoop> loop;
    // Read on the loop's thread, which is another thread under the fallback loop.
    std::atomic<bool> active{false};
};

} // namespace X11
} // namespace VSTGUI
