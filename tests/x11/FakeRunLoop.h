// A run loop for tests: timers run on a virtual clock advanced by the test, descriptors are
// polled for real so X events arrive as they would from a host's loop.
#pragma once

#include "vstgui/lib/platform/platform_x11.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mfk::test
{

class FakeRunLoop final : public VSTGUI::X11::IRunLoop
{
public:
    // Counted here rather than through ReferenceCounted, whose delete through a virtual base
    // gcc 12 mistakes for a non-heap pointer.
    void remember() override { ++references; }
    void forget() override
    {
        if (--references == 0)
            delete this;
    }

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    // Moves the virtual clock on by ms, firing every timer due on the way in time order.
    void advance(uint64_t ms);
    // Polls the descriptors and calls the ready handlers until done() holds or maxMs of real
    // time have passed; timers are not fired. Returns done().
    bool pumpUntil(const std::function<bool()>& done, int maxMs = 3000);
    // Polls and dispatches for ms of real time.
    void pumpFor(int ms);

    size_t timerCount() const { return timers.size(); }
    size_t eventHandlerCount() const { return handlers.size(); }
    // The interval the handler was registered with, 0 if it is not registered.
    uint64_t intervalOf(const VSTGUI::X11::ITimerHandler* handler) const;

    // Makes every later registration fail, as a loop that cannot take more would.
    bool refuseRegistrations = false;

private:
    struct Fd
    {
        int fd;
        VSTGUI::X11::IEventHandler* handler;
    };
    struct Timer
    {
        VSTGUI::X11::ITimerHandler* handler;
        uint64_t interval;
        uint64_t due;
    };
    bool dispatchReady(int timeoutMs);

    std::vector<Fd> handlers;
    std::vector<Timer> timers;
    uint64_t now = 0;
    int references = 1;
};

} // namespace mfk::test
