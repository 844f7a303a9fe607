// The X11 child window under a real X server (Xvfb): drawing, resizing, input sent through the
// server, and the failures that must leave the caller able to clean up.
#include "FakeRunLoop.h"
#include "XServer.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/linux/x11backend.h"
#include "vstgui/lib/platform/linux/x11platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <utility>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace
{

using namespace VSTGUI;
using mfk::test::FakeRunLoop;
using mfk::test::InputLock;
using mfk::test::XServer;

// Splits into red 0x30, green 0x80 and blue 0xc0. It differs from the parent's background
// 0x202020, so one pixel read tells painted from unpainted.
constexpr uint32_t kFill = 0x3080c0;

// Holds copies of an event's fields, so a test can look at them after platformOnEvent has
// returned. Fields an event doesn't have keep their defaults.
struct Seen
{
    EventType type;
    CPoint position;
    MouseEventButtonState buttons;
    uint32_t clickCount = 0;
    CCoord deltaY = 0;
    VirtualKey virt = VirtualKey::None;
    char32_t character = 0;
};

// Stands in for the frame: paints one colour and keeps what it was sent.
struct Recorder : IPlatformFrameCallback
{
    std::vector<CRect> draws;
    std::vector<Seen> events;
    std::function<void(Event&)> onEvent;
    std::function<void()> onDraw;

    void platformDrawRect(CDrawContext* context, const CRect& dirty) override
    {
        draws.push_back(dirty);
        context->setFillColor(CColor(kFill >> 16, (kFill >> 8) & 0xff, kFill & 0xff));
        context->drawRect(dirty, kDrawFilled);
        if (onDraw)
            onDraw();
    }
    void platformOnEvent(Event& event) override
    {
        Seen seen{event.type, {}, {}};
        if (auto* p = asMousePositionEvent(event))
            seen.position = p->mousePosition;
        if (auto* m = asMouseEvent(event))
            seen.buttons = m->buttonState;
        if (event.type == EventType::MouseDown || event.type == EventType::MouseMove ||
            event.type == EventType::MouseUp)
            seen.clickCount = static_cast<MouseDownUpMoveEvent&>(event).clickCount;
        if (event.type == EventType::MouseWheel)
            seen.deltaY = castMouseWheelEvent(event).deltaY;
        if (auto* k = asKeyboardEvent(event))
        {
            seen.virt = k->virt;
            seen.character = k->character;
        }
        events.push_back(seen);
        if (onEvent)
            onEvent(event);
    }
    const Seen* first(EventType type) const
    {
        for (const Seen& s : events)
            if (s.type == type)
                return &s;
        return nullptr;
    }
};

class X11Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY is unset)";
        ASSERT_TRUE(server.ok()) << "cannot reach the X server on DISPLAY";
        // Taken before the first parent is made, because that also sets the keyboard focus. It
        // blocks until other holders for this display are done, as tests on one server share a
        // single pointer and focus.
        input = std::make_unique<InputLock>();
        parent = server.createParent(kParentX, kParentY, 320, 240);
        config.runLoop = loop;
    }

    // The default size leaves a strip of the 320 by 240 parent uncovered on the right, from x =
    // 200 on.
    std::unique_ptr<IPlatformFrame> open(Recorder& recorder, CRect pixels = {0, 0, 200, 120})
    {
        return X11::createWindow(parent, pixels, recorder, &config);
    }
    // The cast is to a reference, so a frame of another kind throws std::bad_cast instead of
    // giving a bad window id.
    xcb_window_t childOf(const IPlatformFrame& frame)
    {
        return dynamic_cast<const X11::IX11Frame&>(frame).getX11WindowID();
    }
    // Takes coordinates in the parent and adds its place on the root: click(30, 40) moves the
    // pointer to root (70, 70). They equal the child's own coordinates only for a child opened at
    // the parent's origin.
    void click(int x, int y, uint8_t button = 1)
    {
        server.moveTo(kParentX + x, kParentY + y);
        server.button(button, true);
        server.button(button, false);
    }
    // Sends no modifiers, so the keysym must be one that a key gives unshifted. The key goes to
    // the window under the pointer, so a click or move into the child has to come first.
    void type(uint32_t keysym)
    {
        uint8_t code = server.keycodeOf(keysym);
        // A fatal assertion leaves this helper only; the calling test is marked as failed but goes
        // on.
        ASSERT_NE(code, 0) << "no keycode for keysym " << keysym;
        server.key(code, true);
        server.key(code, false);
    }

    // Stay true on the root because the parent is created with override-redirect, so a window
    // manager doesn't move it. click() depends on that.
    static constexpr int kParentX = 40;
    static constexpr int kParentY = 30;
    // Declared before server, so it is destroyed after it: the next test gets the input only once
    // this one's connection is closed.
    std::unique_ptr<InputLock> input;
    XServer server;
    xcb_window_t parent = 0;
    SharedPointer<FakeRunLoop> loop = makeOwned<FakeRunLoop>();
    X11::FrameConfig config;
};

// Follows one window from opening to closing. Drawing is checked by reading pixels back over the
// test's own connection, input by sending it through the server and looking at what the recorder
// kept.
TEST_F(X11Window, OpensAChildThatDrawsAndReceivesClickWheelAndKeysThroughTheServer)
{
    Recorder recorder;
    auto frame = open(recorder);
    ASSERT_NE(frame, nullptr);
    const xcb_window_t child = childOf(*frame);
    // Exactly one child: the window must be created directly in the parent, with no helper window
    // beside it.
    EXPECT_EQ(server.children(parent), std::vector<xcb_window_t>{child});
    EXPECT_EQ(loop->eventHandlerCount(), 1u) << "the connection is on the host's loop";

    ASSERT_TRUE(loop->pumpUntil([&] { return !recorder.draws.empty(); }));
    // The window's requests go over the window's own connection; wait until the server shows
    // them.
    EXPECT_TRUE(loop->pumpUntil([&] { return server.pixel(child, 100, 60) == kFill; }));
    // x = 250 is right of the 200 pixel wide child, so the parent's own background must still show
    // there.
    EXPECT_EQ(server.pixel(parent, 250, 60), 0x202020u) << "nothing drawn outside the child";
    server.savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/x11-child-window.png");

    click(30, 40);
    click(31, 40); // the second press close by is a double click
    // X reports a wheel step as a press and release of a button; button 4 is one step up.
    click(50, 20, 4);
    type(XKB_KEY_a);
    type(XKB_KEY_Return);
    // The key releases are the last input sent and events come in order, so once both are in, the
    // clicks and the wheel step before them are in too.
    ASSERT_TRUE(loop->pumpUntil(
        [&]
        {
            int keys = 0;
            for (const Seen& s : recorder.events)
                keys += s.type == EventType::KeyUp;
            return keys == 2;
        }));

    // Nothing sends this one explicitly; it comes from click() moving the pointer into the child.
    const Seen* enter = recorder.first(EventType::MouseEnter);
    ASSERT_NE(enter, nullptr);
    std::vector<const Seen*> downs, ups, keyDowns;
    for (const Seen& s : recorder.events)
    {
        if (s.type == EventType::MouseDown)
            downs.push_back(&s);
        if (s.type == EventType::MouseUp)
            ups.push_back(&s);
        if (s.type == EventType::KeyDown)
            keyDowns.push_back(&s);
    }
    // Three buttons were pressed, but the press of button 4 must show up as a MouseWheel only.
    ASSERT_EQ(downs.size(), 2u) << "wheel buttons are no clicks";
    EXPECT_EQ(downs[0]->position, CPoint(30, 40));
    EXPECT_TRUE(downs[0]->buttons.isLeft());
    EXPECT_EQ(downs[0]->clickCount, 1u);
    EXPECT_EQ(downs[1]->position, CPoint(31, 40));
    EXPECT_EQ(downs[1]->clickCount, 2u);
    ASSERT_EQ(ups.size(), 2u);
    EXPECT_TRUE(ups[0]->buttons.isLeft());

    const Seen* wheel = recorder.first(EventType::MouseWheel);
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->position, CPoint(50, 20));
    EXPECT_EQ(wheel->deltaY, 1.);

    ASSERT_EQ(keyDowns.size(), 2u);
    // A printing key carries a character and no virtual key; Return below is the reverse.
    EXPECT_EQ(keyDowns[0]->character, U'a');
    EXPECT_EQ(keyDowns[0]->virt, VirtualKey::None);
    EXPECT_EQ(keyDowns[1]->virt, VirtualKey::Return);
    EXPECT_EQ(keyDowns[1]->character, 0u);

    // The handler count is checked without pumping, so closing must take the connection off the
    // loop at once. The child's end is waited for, because the test sees the server through a
    // different connection.
    frame.reset();
    EXPECT_EQ(loop->eventHandlerCount(), 0u) << "the last window closes the connection";
    EXPECT_TRUE(loop->pumpUntil([&] { return server.children(parent).empty(); }));
}

// Two things are checked: several invalidations before the loop runs become one draw, and a resize
// changes the window at the server as well as the area drawn.
TEST_F(X11Window, InvalidationsDrawOnceOnTheLoopAndResizingFollowsTheFrame)
{
    Recorder recorder;
    auto frame = open(recorder);
    ASSERT_NE(frame, nullptr);
    const xcb_window_t child = childOf(*frame);
    ASSERT_TRUE(loop->pumpUntil([&] { return !recorder.draws.empty(); }));
    // On a busy machine the server's own exposes of the new window can come late; wait until
    // none has come for a while, so the draw below is the invalidations' alone.
    for (int i = 0; i < 50; ++i)
    {
        const size_t seen = recorder.draws.size();
        loop->pumpFor(100);
        if (recorder.draws.size() == seen)
            break;
    }
    recorder.draws.clear();

    frame->invalidRect(CRect(10, 10, 20, 20));
    // Fractional on purpose: the union with the first rectangle is (10, 10, 60, 50.2), and the
    // bottom edge must be rounded out to 51 so that no touched pixel is missed.
    frame->invalidRect(CRect(40.5, 30, 60, 50.2));
    EXPECT_TRUE(recorder.draws.empty()) << "drawing waits for the run loop";
    ASSERT_TRUE(loop->pumpUntil([&] { return !recorder.draws.empty(); }));
    // Pumps on after the first draw, so a second one that should not happen would be counted
    // below.
    loop->pumpFor(50);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0], CRect(10, 10, 60, 51));

    recorder.draws.clear();
    frame->setSize(CRect(0, 0, 260, 150));
    int width = 0, height = 0;
    // Read without pumping the loop first, so the new size must be at the server by the time
    // setSize returns.
    ASSERT_TRUE(server.geometry(child, width, height));
    EXPECT_EQ(width, 260);
    EXPECT_EQ(height, 150);
    // Looks at the last draw, since exposes of just a part of the window may come before the full
    // one.
    ASSERT_TRUE(loop->pumpUntil(
        [&] { return !recorder.draws.empty() && recorder.draws.back() == CRect(0, 0, 260, 150); }));
    // The point (250, 140) lies outside the old 200 by 120 window, so the right colour there shows
    // that the drawing surface grew too.
    EXPECT_TRUE(loop->pumpUntil([&] { return server.pixel(child, 250, 140) == kFill; }));

    frame->invalidRect(CRect(500, 500, 600, 600));
    // Clears what the resize may still have drawn. The invalidation above can't be lost by this,
    // as drawing waits for the loop.
    recorder.draws.clear();
    loop->pumpFor(50);
    EXPECT_TRUE(recorder.draws.empty()) << "an area outside the window draws nothing";
}

TEST_F(X11Window, EventsQueuedForAClosedWindowAreDropped)
{
    // Declared before the frames, so the recorders outlive the windows that call them.
    Recorder first, second;
    auto closing = open(first, CRect(0, 0, 100, 100));
    // Lies beside the first window, from x = 150 on, so the clicks at (50, 50) and (60, 60) don't
    // touch it.
    auto staying = open(second, CRect(150, 0, 250, 100));
    ASSERT_NE(closing, nullptr);
    ASSERT_NE(staying, nullptr);
    ASSERT_TRUE(loop->pumpUntil([&] { return !first.draws.empty() && !second.draws.empty(); }));

    // A click that closes its own window from inside the press.
    first.onEvent = [&](Event& e)
    {
        // Destroys the frame while its own event is being delivered. click() has sent the release
        // by then, so that is still on its way to a window that is gone.
        if (e.type == EventType::MouseDown)
            closing.reset();
    };
    click(50, 50);
    ASSERT_TRUE(loop->pumpUntil([&] { return closing == nullptr; }));
    EXPECT_EQ(first.first(EventType::MouseUp), nullptr);

    // Events already sent to a window that is then closed before the loop runs.
    auto late = open(first, CRect(0, 0, 100, 100));
    ASSERT_NE(late, nullptr);
    loop->pumpFor(50);
    // Drops what the first click left in the shared recorder, so a MouseDown found later can only
    // come from the second click.
    first.events.clear();
    // Each step of click() waits for the server, so the input has been handled there before the
    // window is closed on the next line.
    click(60, 60);
    late.reset();
    loop->pumpFor(100);
    EXPECT_EQ(first.first(EventType::MouseDown), nullptr);

    second.draws.clear();
    staying->invalidRect(CRect(0, 0, 10, 10));
    EXPECT_TRUE(loop->pumpUntil([&] { return !second.draws.empty(); })) << "the other still works";
}

// Each close of the last window ends the connection, and the next open makes a new one, often
// at the same address; drawing must not find the old connection's state (an editor that the
// host closes and opens again).
TEST_F(X11Window, ReopeningAfterTheLastWindowClosedDrawsEveryTime)
{
    for (int round = 0; round < 100; ++round)
    {
        Recorder recorder;
        auto frame = open(recorder, CRect(0, 0, 60, 40));
        ASSERT_NE(frame, nullptr) << "round " << round;
        // Waits for a draw before closing, so each round really builds up drawing state on its
        // connection.
        ASSERT_TRUE(loop->pumpUntil([&] { return !recorder.draws.empty(); })) << "round " << round;
        frame.reset();
        // Makes sure the connection did end, otherwise the next round would just reuse it and
        // prove nothing.
        ASSERT_EQ(loop->eventHandlerCount(), 0u) << "round " << round;
    }
}

TEST_F(X11Window, BadParentsAndRefusingLoopsFailCleanly)
{
    Recorder recorder;
    EXPECT_EQ(X11::createWindow(0, CRect(0, 0, 10, 10), recorder, &config), nullptr);
    // An id that is not zero but is expected to name no window, so the failure can only show once
    // the server is asked.
    EXPECT_EQ(X11::createWindow(0x7ffffffe, CRect(0, 0, 10, 10), recorder, &config), nullptr);
    // From here the parent is good and the loop refuses. The checks below then look for leftovers
    // of all three attempts: a handler, a child window or a draw.
    loop->refuseRegistrations = true;
    EXPECT_EQ(X11::createWindow(parent, CRect(0, 0, 10, 10), recorder, &config), nullptr);
    EXPECT_EQ(loop->eventHandlerCount(), 0u);
    EXPECT_TRUE(server.children(parent).empty());
    EXPECT_TRUE(recorder.draws.empty());
}

// While a paint writes, xcb also reads what the server sent meanwhile into its queue, where the
// run loop's wait on the descriptor does not see it. A reply awaited during the draw (a window
// refused for a parent that does not exist) reads the click made in the draw in the same way.
TEST_F(X11Window, EventsReadIntoTheQueueDuringAPaintAreDeliveredWithoutFurtherEvents)
{
    Recorder recorder;
    auto frame = open(recorder);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(loop->pumpUntil([&] { return !recorder.draws.empty(); }));
    bool clicked = false;
    recorder.onDraw = [&]
    {
        if (std::exchange(clicked, true))
            return;
        click(20, 30);
        Recorder refused;
        EXPECT_EQ(X11::createWindow(0x7ffffffe, CRect(0, 0, 10, 10), refused, &config), nullptr);
    };
    frame->invalidRect(CRect(0, 0, 10, 10));
    ASSERT_TRUE(loop->pumpUntil([&] { return clicked; }));
    EXPECT_TRUE(loop->pumpUntil([&] { return recorder.first(EventType::MouseDown) != nullptr; }))
        << "the click waits in xcb's queue";
    EXPECT_NE(recorder.first(EventType::MouseUp), nullptr);
}

// Stands in for a frame under the fallback loop, whose calls come on the loop's thread. It can
// hold one draw. The calls under way and those made after the test closed the window are
// counted outside the mutex, as a frame's own state would be: only the close's wait orders
// them with the test's thread, so without it ThreadSanitizer sees the race.
struct ThreadRecorder : IPlatformFrameCallback
{
    std::mutex mutex;
    std::condition_variable changed;
    int draws = 0;
    std::vector<CPoint> downs;
    std::thread::id drewOn;
    bool holdNextDraw = false;
    bool drawHeld = false;

    int inside = 0;
    bool closed = false;
    int afterClose = 0;

    void platformDrawRect(CDrawContext* context, const CRect& dirty) override
    {
        enter();
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = std::exchange(holdNextDraw, false);
            drawHeld = drawHeld || hold;
            changed.notify_all();
        }
        // Long enough for the test's close to begin meanwhile; it must wait for the rest.
        if (hold)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        context->setFillColor(CColor(kFill >> 16, (kFill >> 8) & 0xff, kFill & 0xff));
        context->drawRect(dirty, kDrawFilled);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++draws;
            drewOn = std::this_thread::get_id();
            changed.notify_all();
        }
        leave();
    }
    void platformOnEvent(Event& event) override
    {
        enter();
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (event.type == EventType::MouseDown)
                downs.push_back(castMouseDownEvent(event).mousePosition);
            changed.notify_all();
        }
        leave();
    }
    void platformOnActivate(bool) override
    {
        enter();
        leave();
    }

    void enter()
    {
        if (closed)
            ++afterClose;
        ++inside;
    }
    void leave() { --inside; }
    bool wait(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(3), done);
    }
    template <typename Read> auto locked(Read read)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return read();
    }
};

// Without a host loop the fallback thread carries the window; the test's thread only waits.
TEST_F(X11Window, WithoutAHostLoopTheFallbackThreadDrawsAndDelivers)
{
    ThreadRecorder recorder;
    ASSERT_EQ(X11::RunLoop::get(), nullptr);
    auto frame = X11::createWindow(parent, CRect(0, 0, 120, 80), recorder);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(loop->eventHandlerCount(), 0u) << "the fake loop is not the host's here";
    ASSERT_TRUE(recorder.wait([&] { return recorder.draws > 0; }));
    EXPECT_NE(recorder.locked([&] { return recorder.drewOn; }), std::this_thread::get_id());

    click(20, 30);
    ASSERT_TRUE(recorder.wait([&] { return !recorder.downs.empty(); }));
    EXPECT_EQ(recorder.locked([&] { return recorder.downs[0]; }), CPoint(20, 30));

    // Closing from this thread while the fallback thread may be inside the window.
    for (int i = 0; i < 20; ++i)
        frame->invalidRect(CRect(0, 0, 120, 80));
    frame.reset();
}

// A window closed from another thread while the fallback thread draws it: the close waits for
// the draw, and what the server still sends the closed window (the click made during the draw,
// the notice of its destruction) reaches nobody. A second window keeps the connection reading.
TEST_F(X11Window, AWindowClosedWhileTheFallbackThreadDrawsItWaitsAndHearsNothingAfter)
{
    ThreadRecorder closing, staying;
    auto frame = X11::createWindow(parent, CRect(0, 0, 100, 100), closing);
    auto other = X11::createWindow(parent, CRect(150, 0, 250, 100), staying);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(closing.wait([&] { return closing.draws > 0; }));
    ASSERT_TRUE(staying.wait([&] { return staying.draws > 0; }));

    closing.locked([&] { closing.holdNextDraw = true; });
    frame->invalidRect(CRect(0, 0, 100, 100));
    ASSERT_TRUE(closing.wait([&] { return closing.drawHeld; }));
    click(50, 50);
    frame.reset();
    // Not under the recorder's mutex, which would order them with the draw by itself.
    EXPECT_EQ(closing.inside, 0) << "the close returned while the fallback thread drew";
    closing.closed = true;

    // Sent after the destruction on the same connection, so it is read after all of that.
    const int drawn = staying.locked([&] { return staying.draws; });
    other->invalidRect(CRect(0, 0, 10, 10));
    ASSERT_TRUE(staying.wait([&] { return staying.draws > drawn; })) << "the other still works";
    EXPECT_EQ(closing.afterClose, 0) << "calls reached the window after its close";
}

// A private X server for one test, made current through DISPLAY while it lives. Xvfb picks a
// free display itself and reports it on a pipe once it accepts clients.
class PrivateXvfb
{
public:
    PrivateXvfb()
    {
        if (const char* d = std::getenv("DISPLAY"))
            saved = d;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        // The descriptor goes to the child as text. It stays open there under the same number
        // because pipe() doesn't set close-on-exec.
        std::string fd = std::to_string(fds[1]);
        std::string a0 = "Xvfb", a1 = "-displayfd", a3 = "-nolisten", a4 = "tcp", a5 = "-noreset";
        // argv needs writable strings, hence the named std::string objects, which must live until
        // the spawn returns.
        char* argv[] = {a0.data(), a1.data(), fd.data(), a3.data(), a4.data(), a5.data(), nullptr};
        // Returns an error number instead of setting errno. pid is unspecified after a failure, so
        // it is set to 0, meaning no process.
        if (posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv, environ) != 0)
            pid = 0;
        ::close(fds[1]);
        char number[32] = {};
        // Blocks until the server writes its number, or returns 0 if the server exits first. That
        // end can be seen only because our copy of the write end is closed above. "99\n" becomes
        // display ":99".
        ssize_t got = pid ? read(fds[0], number, sizeof number - 1) : 0;
        ::close(fds[0]);
        if (got > 0)
        {
            display = ":" + std::to_string(std::atoi(number));
            // Changes the whole process, so each later connection that names no display goes to
            // this server.
            setenv("DISPLAY", display.c_str(), 1);
        }
    }
    ~PrivateXvfb()
    {
        kill();
        if (!saved.empty())
            setenv("DISPLAY", saved.c_str(), 1);
    }
    PrivateXvfb(const PrivateXvfb&) = delete;
    PrivateXvfb& operator=(const PrivateXvfb&) = delete;

    // Tells whether the server came up at construction; kill() doesn't change it.
    bool running() const { return !display.empty(); }
    // waitpid collects the process, so it is really gone when this returns. Clearing pid makes a
    // second call, such as the destructor's after a test's own, do nothing.
    void kill()
    {
        if (pid > 0)
        {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        pid = 0;
    }

private:
    pid_t pid = 0;
    std::string display;
    std::string saved;
};

// The server dies under an open window: the loop is released, the window goes inert, and
// closing it and opening another fail nothing.
TEST(X11Connection, AServerThatGoesAwayLeavesTheWindowInertAndClosable)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server tools here (DISPLAY is unset)";
    // Declared first, so DISPLAY is put back only after the window and both connections are gone.
    PrivateXvfb xvfb;
    ASSERT_TRUE(xvfb.running()) << "a private Xvfb did not start";

    XServer server;
    ASSERT_TRUE(server.ok());
    xcb_window_t parent = server.createParent(0, 0, 100, 100);
    auto loop = makeOwned<FakeRunLoop>();
    X11::FrameConfig config;
    config.runLoop = loop;
    Recorder recorder;
    auto frame = X11::createWindow(parent, CRect(0, 0, 50, 50), recorder, &config);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(loop->pumpUntil([&] { return !recorder.draws.empty(); }));

    xvfb.kill();
    EXPECT_TRUE(loop->pumpUntil([&] { return loop->eventHandlerCount() == 0; }))
        << "the dead connection must leave the loop";

    recorder.draws.clear();
    frame->invalidRect(CRect(0, 0, 50, 50));
    frame->setSize(CRect(0, 0, 80, 80));
    loop->pumpFor(20);
    EXPECT_TRUE(recorder.draws.empty());
    frame.reset();
    // DISPLAY still names the killed server here, so opening must fail at the connection.
    EXPECT_EQ(X11::createWindow(parent, CRect(0, 0, 50, 50), recorder, &config), nullptr);
}

// A display's traces of a server: its lock file, its socket file, and a listener on its
// abstract socket, which a server may have without the other two.
std::string lockFileOf(int display)
{
    return "/tmp/.X" + std::to_string(display) + "-lock";
}
std::string socketFileOf(int display)
{
    return "/tmp/.X11-unix/X" + std::to_string(display);
}
sockaddr_un abstractAddressOf(int display, socklen_t& length)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = socketFileOf(display);
    std::memcpy(address.sun_path + 1, name.data(), name.size()); // a leading NUL: abstract
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return address;
}
bool listensOnAbstractSocket(int display)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    socklen_t length = 0;
    const sockaddr_un address = abstractAddressOf(display, length);
    const bool refused = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 &&
                         errno == ECONNREFUSED;
    ::close(fd);
    return !refused;
}

// The first display from first up that no server holds; -1 when the next thousand are all held.
int freeDisplayFrom(int first)
{
    for (int display = first; display < first + 1000; ++display)
        if (access(lockFileOf(display).c_str(), F_OK) != 0 &&
            access(socketFileOf(display).c_str(), F_OK) != 0 && !listensOnAbstractSocket(display))
            return display;
    return -1;
}

// Held from picking a free display until done with it, or while leaving traces on one: the
// test programs of other builds on this machine do the same at the same time.
class FreeDisplayLock
{
public:
    FreeDisplayLock()
        : fd(::open("/tmp/mfk-x11-free-display.lock", O_CREAT | O_RDONLY | O_CLOEXEC, 0666))
    {
        if (fd >= 0)
            flock(fd, LOCK_EX);
    }
    ~FreeDisplayLock()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FreeDisplayLock(const FreeDisplayLock&) = delete;
    FreeDisplayLock& operator=(const FreeDisplayLock&) = delete;

private:
    int fd;
};

// One trace of a server on a display, left while it lives.
class ServerTrace
{
public:
    enum Kind
    {
        kLockFile,
        kSocketFile,
        kAbstractListener
    };
    ServerTrace(Kind kind, int display)
    {
        if (kind == kAbstractListener)
        {
            fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            socklen_t length = 0;
            const sockaddr_un address = abstractAddressOf(display, length);
            if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 ||
                listen(fd, 1) != 0)
                ADD_FAILURE() << "cannot listen on display " << display << "'s abstract socket";
            return;
        }
        path = kind == kLockFile ? lockFileOf(display) : socketFileOf(display);
        fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            ADD_FAILURE() << "cannot make " << path;
    }
    ~ServerTrace()
    {
        if (!path.empty() && fd >= 0)
            unlink(path.c_str());
        if (fd >= 0)
            ::close(fd);
    }
    ServerTrace(const ServerTrace&) = delete;
    ServerTrace& operator=(const ServerTrace&) = delete;

private:
    std::string path;
    int fd = -1;
};

TEST(X11Connection, AFreeDisplayHasNoTraceOfAServer)
{
    if (access("/tmp/.X11-unix", W_OK) != 0)
        GTEST_SKIP() << "no /tmp/.X11-unix to leave a socket file in";
    FreeDisplayLock lock;
    const int display = freeDisplayFrom(4000);
    ASSERT_GE(display, 4000);
    const std::pair<ServerTrace::Kind, const char*> traces[] = {
        {ServerTrace::kLockFile, "lock file"},
        {ServerTrace::kSocketFile, "socket file"},
        {ServerTrace::kAbstractListener, "listener on the abstract socket"},
    };
    for (const auto& [kind, name] : traces)
    {
        {
            ServerTrace trace(kind, display);
            EXPECT_NE(freeDisplayFrom(display), display) << "with a " << name;
        }
        EXPECT_EQ(freeDisplayFrom(display), display) << "once the " << name << " went";
    }
    const char* current = std::getenv("DISPLAY");
    if (current && current[0] == ':')
    {
        const int running = std::atoi(current + 1);
        EXPECT_NE(freeDisplayFrom(running), running) << "DISPLAY's own server";
    }
}

// Runs without a server: the display is pointed at one that no server holds.
TEST(X11Connection, UnreachableOrMissingDisplayFailsToOpen)
{
    const char* saved = std::getenv("DISPLAY");
    std::string keep = saved ? saved : "";
    Recorder recorder;
    auto loop = makeOwned<FakeRunLoop>();
    X11::FrameConfig config;
    config.runLoop = loop;

    FreeDisplayLock lock;
    const int unused = freeDisplayFrom(4000);
    ASSERT_GE(unused, 0);
    const std::string free = ":" + std::to_string(unused);
    // A window on a server there would fail too, for its parent; nothing may answer at all.
    xcb_connection_t* probe = xcb_connect(free.c_str(), nullptr);
    const bool answered = !xcb_connection_has_error(probe);
    xcb_disconnect(probe);
    ASSERT_FALSE(answered) << "a server answers on " << free;
    for (const char* display : {free.c_str(), ""})
    {
        if (*display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        EXPECT_EQ(X11::createWindow(1, CRect(0, 0, 10, 10), recorder, &config), nullptr)
            << "DISPLAY=" << display;
    }
    EXPECT_EQ(loop->eventHandlerCount(), 0u);
    if (saved)
        setenv("DISPLAY", keep.c_str(), 1);
}

} // namespace
