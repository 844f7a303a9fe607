// The Linux run loop a face offers an editor (VST 3's Steinberg::Linux::IRunLoop): handlers of
// file descriptors and timers, run on the face's main thread either by a blocking wait (a
// program's own main loop) or by a call that runs only what is due now (a host's idle call).
// The face may watch descriptors of its own on the same loop.
#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace mfk::format
{

class RunLoop final : public Steinberg::Linux::IRunLoop
{
public:
    using Clock = std::chrono::steady_clock;

    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // IRunLoop; the loop holds a reference to each handler while it is registered. Handlers may
    // register and unregister (themselves too) from inside their calls.
    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Lives as long as its owner.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The face's own descriptors and periodic calls; each returns an id for the matching remove.
    int watch(int fd, std::function<void()> onReadable);
    int every(uint32_t milliseconds, std::function<void()> call);
    void remove(int id);

    // Runs the handlers of descriptors that are readable now and the timers that are due,
    // without waiting; returns how many ran.
    int runDue();
    // Waits until a descriptor is readable, a timer is due or maxMs have passed (never longer
    // than maxMs; -1 waits for the first of those alone), then runs what is due.
    int wait(int maxMs);

    size_t descriptorCount() const { return fds.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    struct Fd
    {
        int id;
        int fd;
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
        std::function<void()> call;
    };
    struct Timer
    {
        int id;
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
        std::function<void()> call;
        Clock::duration period;
        Clock::time_point due;
    };
    int dispatch(int timeoutMs);
    int msUntilNextTimer(Clock::time_point now) const;
    bool registered(int id) const;

    std::vector<Fd> fds;
    std::vector<Timer> timers;
    int nextId = 1;
};

} // namespace mfk::format
