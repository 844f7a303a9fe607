// The adapter that carries the toolkit's X11 event handlers and timers on the host's run loop.
#include "framework/gui/HostRunLoop.h"

#include "host/RunLoop.h"

#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/platform/linux/x11platform.h"

#include <gtest/gtest.h>

#include <functional>

using namespace mfk::gui;

namespace
{

// One object stands in for both toolkit interfaces, so the same address can be registered as a
// timer handler and as an event handler. Each callback counts itself before it runs onCall, so a
// call that unregisters its own handler is still counted.
struct Handler : VSTGUI::X11::IEventHandler, VSTGUI::X11::ITimerHandler
{
    void onEvent() override
    {
        ++events;
        if (onCall)
            onCall();
    }
    void onTimer() override
    {
        ++timers;
        if (onCall)
            onCall();
    }
    int events = 0;
    int timers = 0;
    std::function<void()> onCall;
};

// makeOwned takes over the first reference, so the adapter goes when the last SharedPointer does.
// It works on the host it is given, so the tests declare the host first and it is destroyed last.
VSTGUI::SharedPointer<HostRunLoop> adapterOver(mfk::host::RunLoop& host)
{
    return VSTGUI::makeOwned<HostRunLoop>(&host);
}

} // namespace

TEST(HostRunLoop, timers_and_descriptors_reach_the_toolkit_handlers_through_the_host)
{
    mfk::host::RunLoop host;
    auto loop = adapterOver(host);
    Handler a, b;
    ASSERT_TRUE(loop->registerTimer(33, &a));
    ASSERT_TRUE(loop->registerEventHandler(17, &b));
    ASSERT_EQ(host.timerCount(), 1u);
    ASSERT_EQ(host.eventHandlerCount(), 1u);
    EXPECT_EQ(host.timers[0].period, 33u);
    EXPECT_EQ(host.handlers[0].fd, 17);

    // With a period of 33 the timer is due at 33, 66 and 99, and the last 1 ms starts a fourth
    // period that does not finish.
    host.advance(100); // three whole periods
    host.fireEvents();
    EXPECT_EQ(a.timers, 3);
    EXPECT_EQ(a.events, 0);
    EXPECT_EQ(b.events, 1);
    EXPECT_EQ(b.timers, 0);
}

TEST(HostRunLoop, an_unregistered_handler_leaves_the_host_and_is_not_called_again)
{
    mfk::host::RunLoop host;
    auto loop = adapterOver(host);
    Handler h;
    loop->registerTimer(10, &h);
    loop->registerEventHandler(3, &h);
    EXPECT_TRUE(loop->unregisterTimer(&h));
    EXPECT_TRUE(loop->unregisterEventHandler(&h));
    EXPECT_EQ(host.timerCount(), 0u);
    EXPECT_EQ(host.eventHandlerCount(), 0u);
    // Firing the host directly shows that nothing in it still points at h. The empty counts alone
    // would not prove that no call arrives.
    host.fireTimers();
    host.fireEvents();
    EXPECT_EQ(h.timers + h.events, 0);
    EXPECT_FALSE(loop->unregisterTimer(&h)); // not registered any more
    EXPECT_FALSE(loop->unregisterEventHandler(&h));
}

TEST(HostRunLoop, a_handler_may_unregister_itself_from_its_own_callback)
{
    mfk::host::RunLoop host;
    auto loop = adapterOver(host);
    Handler timer, events;
    // The handler leaves while the host is in the middle of calling it, so neither the host's walk
    // over its list nor the adapter may touch the removed entry afterwards.
    timer.onCall = [&] { loop->unregisterTimer(&timer); };
    events.onCall = [&] { loop->unregisterEventHandler(&events); };
    loop->registerTimer(5, &timer);
    loop->registerEventHandler(4, &events);
    // 50 ms hold ten periods of 5, yet one call is expected, because the first one unregisters the
    // timer. The second fireEvents below makes the same check for the descriptor.
    host.advance(50);
    host.fireEvents();
    host.fireEvents();
    EXPECT_EQ(timer.timers, 1);
    EXPECT_EQ(events.events, 1);
    EXPECT_EQ(host.timerCount(), 0u);
    EXPECT_EQ(host.eventHandlerCount(), 0u);
}

TEST(HostRunLoop, releasing_the_adapter_unregisters_what_is_left)
{
    mfk::host::RunLoop host;
    Handler h;
    {
        // The inner scope holds the sole reference, so its end destroys the adapter while both the
        // host and h still live.
        auto loop = adapterOver(host);
        loop->registerTimer(10, &h);
        loop->registerEventHandler(3, &h);
    }
    EXPECT_EQ(host.timerCount(), 0u);
    EXPECT_EQ(host.eventHandlerCount(), 0u);
    // One unregistration per registration shows that the destructor gives each back exactly once.
    EXPECT_EQ(host.timerUnregistrations, 1u);
    EXPECT_EQ(host.handlerUnregistrations, 1u);
}

TEST(HostRunLoop, refuses_a_second_registration_null_handlers_and_a_missing_host)
{
    mfk::host::RunLoop host;
    auto loop = adapterOver(host);
    Handler h;
    EXPECT_TRUE(loop->registerTimer(10, &h));
    // The handler is the key: a second timer for it is refused even with another period, and the
    // first one stays as it was.
    EXPECT_FALSE(loop->registerTimer(20, &h));
    EXPECT_FALSE(loop->registerTimer(20, nullptr));
    EXPECT_FALSE(loop->registerEventHandler(1, nullptr));
    EXPECT_EQ(host.timerCount(), 1u);

    // An adapter without a host can be built, and it answers false to every request instead of
    // reaching through the null pointer.
    auto none = VSTGUI::makeOwned<HostRunLoop>(nullptr);
    EXPECT_FALSE(none->registerTimer(10, &h));
    EXPECT_FALSE(none->registerEventHandler(1, &h));
    EXPECT_FALSE(none->unregisterTimer(&h));
}

TEST(HostRunLoop, installed_as_the_toolkit_run_loop_it_carries_vstgui_timers)
{
    mfk::host::RunLoop host;
    // From here on toolkit timers find this adapter through the global run loop, so the timer
    // below lives in an inner scope and is gone before exit().
    VSTGUI::X11::RunLoop::init(adapterOver(host));
    int ticks = 0;
    {
        auto timer = VSTGUI::makeOwned<VSTGUI::CVSTGUITimer>(
            [&](VSTGUI::CVSTGUITimer*) { ++ticks; }, 33, true);
        ASSERT_EQ(host.timerCount(), 1u);
        EXPECT_EQ(host.timers[0].period, 33u);
        host.advance(100);
        EXPECT_EQ(ticks, 3);
        timer->stop();
        EXPECT_EQ(host.timerCount(), 0u);
        host.advance(100);
        EXPECT_EQ(ticks, 3);
    }
    // Balances init(), so the global run loop does not keep an adapter whose host ends with this
    // test.
    VSTGUI::X11::RunLoop::exit();
}
