// Timers of the X11 back end through a fake host run loop, and through the fallback loop when
// the host gives none.
#include "FakeRunLoop.h"

#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/platform/linux/x11backend.h"
#include "vstgui/lib/platform/linux/x11platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{

using namespace VSTGUI;
using mfk::test::FakeRunLoop;

struct Callback : IPlatformTimerCallback
{
    std::function<void()> onFire;
    int fired = 0;
    void fire() override
    {
        ++fired;
        if (onFire)
            onFire();
    }
};

// Installs a fake loop as the host's for one test.
class HostLoop : public ::testing::Test
{
protected:
    void SetUp() override { X11::RunLoop::init(loop); }
    void TearDown() override { X11::RunLoop::exit(); }
    SharedPointer<FakeRunLoop> loop = makeOwned<FakeRunLoop>();
};

TEST_F(HostLoop, StartedTimerFiresOncePerPeriodUntilStopped)
{
    Callback callback;
    auto timer = X11::createTimer(callback);
    ASSERT_TRUE(timer->start(33));
    EXPECT_EQ(loop->timerCount(), 1u);

    loop->advance(32);
    EXPECT_EQ(callback.fired, 0);
    loop->advance(1);
    EXPECT_EQ(callback.fired, 1);
    loop->advance(66);
    EXPECT_EQ(callback.fired, 3);

    EXPECT_TRUE(timer->stop());
    EXPECT_EQ(loop->timerCount(), 0u);
    loop->advance(1000);
    EXPECT_EQ(callback.fired, 3);
    EXPECT_FALSE(timer->stop()) << "stopping a stopped timer reports nothing to stop";
}

TEST_F(HostLoop, RestartingATimerReplacesItsPeriod)
{
    Callback callback;
    auto timer = X11::createTimer(callback);
    ASSERT_TRUE(timer->start(10));
    ASSERT_TRUE(timer->start(25));
    ASSERT_EQ(loop->timerCount(), 1u);
    loop->advance(24);
    EXPECT_EQ(callback.fired, 0);
    loop->advance(1);
    EXPECT_EQ(callback.fired, 1);
}

TEST_F(HostLoop, TimerStoppedOrDestroyedInsideItsOwnCallbackNeverFiresAgain)
{
    Callback stopping;
    auto first = X11::createTimer(stopping);
    stopping.onFire = [&] { first->stop(); };

    Callback destroying;
    auto second = X11::createTimer(destroying);
    destroying.onFire = [&] { second.reset(); };

    ASSERT_TRUE(first->start(1));
    ASSERT_TRUE(second->start(1));
    loop->advance(50);
    EXPECT_EQ(stopping.fired, 1);
    EXPECT_EQ(destroying.fired, 1);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(loop->timerCount(), 0u);
}

TEST_F(HostLoop, ATimerDestroyedWhileRunningLeavesTheLoop)
{
    Callback callback;
    {
        auto timer = X11::createTimer(callback);
        ASSERT_TRUE(timer->start(5));
    }
    EXPECT_EQ(loop->timerCount(), 0u);
    loop->advance(100);
    EXPECT_EQ(callback.fired, 0);
}

TEST_F(HostLoop, ALoopThatRefusesTheTimerMakesStartFail)
{
    Callback callback;
    auto timer = X11::createTimer(callback);
    loop->refuseRegistrations = true;
    EXPECT_FALSE(timer->start(10));
    EXPECT_FALSE(timer->stop());
    loop->refuseRegistrations = false;
    EXPECT_TRUE(timer->start(10));
}

TEST_F(HostLoop, CVSTGUITimerRunsOnTheHostLoopAndCanStopItselfOrBeReleased)
{
    int ticks = 0;
    auto repeating = makeOwned<CVSTGUITimer>([&](CVSTGUITimer*) { ++ticks; }, 33, true);
    int once = 0;
    auto selfStopping = makeOwned<CVSTGUITimer>(
        [&](CVSTGUITimer* t)
        {
            ++once;
            t->stop();
        },
        1, true);
    EXPECT_EQ(loop->timerCount(), 2u);

    loop->advance(99);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(loop->timerCount(), 1u);

    repeating = nullptr; // released while running, as a view does on removal
    EXPECT_EQ(loop->timerCount(), 0u);
    loop->advance(100);
    EXPECT_EQ(ticks, 3);
}

TEST(X11RunLoop, NestedInitKeepsTheFirstLoopUntilTheLastExit)
{
    auto first = makeOwned<mfk::test::FakeRunLoop>();
    auto second = makeOwned<mfk::test::FakeRunLoop>();
    ASSERT_EQ(X11::RunLoop::get(), nullptr);

    X11::RunLoop::init(first);
    X11::RunLoop::init(second);
    EXPECT_EQ(X11::RunLoop::get().get(), first.get());
    X11::RunLoop::exit();
    EXPECT_EQ(X11::RunLoop::get().get(), first.get());
    EXPECT_EQ(X11::RunLoop::current().get(), first.get());
    X11::RunLoop::exit();
    EXPECT_EQ(X11::RunLoop::get(), nullptr);
    EXPECT_NE(X11::RunLoop::current(), nullptr) << "the fallback stands in";
    X11::RunLoop::exit(); // one too many changes nothing
    EXPECT_EQ(X11::RunLoop::get(), nullptr);
}

TEST(X11RunLoop, ATimerKeepsTheLoopItStartedOnWhenTheHostLoopGoes)
{
    auto loop = makeOwned<mfk::test::FakeRunLoop>();
    X11::RunLoop::init(loop);
    Callback callback;
    auto timer = X11::createTimer(callback);
    ASSERT_TRUE(timer->start(10));
    X11::RunLoop::exit();

    loop->advance(10);
    EXPECT_EQ(callback.fired, 1);
    timer->stop();
    EXPECT_EQ(loop->timerCount(), 0u);
}

// Without a host loop the fallback thread carries the timer.
struct CountingCallback : IPlatformTimerCallback
{
    std::atomic<int> fired{0};
    std::atomic<bool> onOtherThread{false};
    std::thread::id testThread = std::this_thread::get_id();
    std::function<void()> onFire;
    void fire() override
    {
        onOtherThread = std::this_thread::get_id() != testThread;
        ++fired;
        if (onFire)
            onFire();
    }
};

bool waitFor(const std::function<bool()>& done, int maxMs = 3000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(X11FallbackLoop, FiresTimersOnItsOwnThreadAndStopsThemForGood)
{
    ASSERT_EQ(X11::RunLoop::get(), nullptr);
    CountingCallback callback;
    auto timer = X11::createTimer(callback);
    ASSERT_TRUE(timer->start(2));
    ASSERT_TRUE(waitFor([&] { return callback.fired >= 3; }));
    EXPECT_TRUE(callback.onOtherThread);

    // Once stop returns no callback is running or can start.
    timer->stop();
    int after = callback.fired;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(callback.fired, after);
}

// The caller may destroy what the callback uses as soon as stop returns. The count of calls
// under way is plain: only stop's wait orders it with this thread, so without the wait
// ThreadSanitizer sees the race.
TEST(X11FallbackLoop, StoppingWhileTheCallbackRunsWaitsForItsEnd)
{
    struct Slow : IPlatformTimerCallback
    {
        std::atomic<bool> entered{false};
        int inside = 0;
        void fire() override
        {
            ++inside;
            entered = true;
            // Long enough for the test's stop to begin meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            --inside;
        }
    } callback;
    auto timer = X11::createTimer(callback);
    ASSERT_TRUE(timer->start(1));
    ASSERT_TRUE(waitFor([&] { return callback.entered.load(); }));
    timer->stop();
    EXPECT_EQ(callback.inside, 0) << "stop returned while the callback ran";
}

TEST(X11FallbackLoop, ATimerDestroyedInsideItsCallbackOnTheFallbackThread)
{
    CountingCallback callback;
    std::unique_ptr<IPlatformTimer> timer = X11::createTimer(callback);
    std::atomic<bool> destroyed{false};
    callback.onFire = [&]
    {
        timer.reset();
        destroyed = true;
    };
    ASSERT_TRUE(timer->start(1));
    ASSERT_TRUE(waitFor([&] { return destroyed.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(callback.fired, 1);
}

TEST(X11FallbackLoop, RestartsAfterItWentIdle)
{
    for (int round = 0; round < 3; ++round)
    {
        CountingCallback callback;
        auto timer = X11::createTimer(callback);
        ASSERT_TRUE(timer->start(1));
        ASSERT_TRUE(waitFor([&] { return callback.fired >= 1; })) << "round " << round;
        timer.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace
