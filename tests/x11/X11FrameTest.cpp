// A CFrame opened on a real X11 window (Xvfb) as a host opens an editor: the child window
// shows the frame's views, and a click and a key sent through the server reach the view at
// the frame's zoomed coordinates.
#include "FakeRunLoop.h"
#include "XServer.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/vstguiinit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace
{

using namespace VSTGUI;
using mfk::test::FakeRunLoop;
using mfk::test::InputLock;
using mfk::test::XServer;

constexpr CColor kViewColour(200, 60, 40);
constexpr uint32_t kViewPixel = 0xc83c28;
constexpr CColor kBackground(40, 70, 50);
constexpr uint32_t kBackgroundPixel = 0x284632;

class ProbeView : public CView
{
public:
    explicit ProbeView(const CRect& size) : CView(size) { setWantsFocus(true); }

    void draw(CDrawContext* context) override
    {
        context->setFillColor(kViewColour);
        context->drawRect(getViewSize(), kDrawFilled);
        ++draws;
        setDirty(false);
    }
    void onMouseDownEvent(MouseDownEvent& event) override
    {
        downs.push_back(event.mousePosition);
        event.consumed = true;
    }
    void onKeyboardEvent(KeyboardEvent& event) override
    {
        if (event.type == EventType::KeyDown)
            typed.push_back(event.character);
        event.consumed = true;
    }

    int draws = 0;
    std::vector<CPoint> downs;
    std::u32string typed;
};

TEST(X11Frame, OpensOnAHostWindowDrawsAndTakesClickAndKeyAtZoomedCoordinates)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY is unset)";
    InputLock input;
    XServer server;
    ASSERT_TRUE(server.ok());
    constexpr int kParentX = 60, kParentY = 50;
    const xcb_window_t parent = server.createParent(kParentX, kParentY, 400, 300);

    VSTGUI::init(nullptr);
    auto loop = makeOwned<FakeRunLoop>();
    X11::RunLoop::init(loop); // as the host adapter does before an editor opens

    auto* frame = new CFrame(CRect(0, 0, 200, 120), nullptr);
    frame->setBackgroundColor(kBackground);
    frame->setZoom(1.5);
    frame->setSize(300, 180);
    auto* view = new ProbeView(CRect(20, 20, 120, 80));
    frame->addView(view);

    ASSERT_TRUE(frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                            PlatformType::kX11EmbedWindowID));
    frame->setFocusView(view); // views are attached once the frame is open
    auto* x11 = dynamic_cast<X11::IX11Frame*>(frame->getPlatformFrame());
    ASSERT_NE(x11, nullptr);
    const xcb_window_t child = x11->getX11WindowID();
    int width = 0, height = 0;
    ASSERT_TRUE(server.geometry(child, width, height));
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 180);

    ASSERT_TRUE(loop->pumpUntil([&] { return view->draws > 0; }));
    // The view covers base units 20..120 x 20..80, device pixels 30..180 x 30..120.
    EXPECT_TRUE(loop->pumpUntil([&] { return server.pixel(child, 105, 75) == kViewPixel; }));
    EXPECT_EQ(server.pixel(child, 178, 118), kViewPixel);
    EXPECT_EQ(server.pixel(child, 15, 15), kBackgroundPixel);
    EXPECT_EQ(server.pixel(child, 183, 123), kBackgroundPixel);
    server.savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/x11-frame-zoom-150.png");

    // Device pixel (60, 45) is base unit (40, 30).
    server.moveTo(kParentX + 60, kParentY + 45);
    server.button(1, true);
    server.button(1, false);
    const uint8_t a = server.keycodeOf(XKB_KEY_a);
    ASSERT_NE(a, 0);
    server.key(a, true);
    server.key(a, false);
    ASSERT_TRUE(loop->pumpUntil([&] { return !view->downs.empty() && !view->typed.empty(); }));
    EXPECT_EQ(view->downs[0], CPoint(40, 30));
    EXPECT_EQ(view->typed, U"a");

    // A timer of the editor outlives the frame it served, and leaves the loop when released.
    int ticks = 0;
    auto timer = makeOwned<CVSTGUITimer>([&](CVSTGUITimer*) { ++ticks; }, 33, true);
    frame->close();
    EXPECT_EQ(loop->eventHandlerCount(), 0u);
    loop->pumpFor(20);
    loop->advance(66);
    EXPECT_EQ(ticks, 2);
    timer = nullptr;
    EXPECT_EQ(loop->timerCount(), 0u);
    X11::RunLoop::exit();
    VSTGUI::exit();
}

TEST(X11Frame, OpenOnAWindowThatDoesNotExistReportsFailure)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY is unset)";
    VSTGUI::init(nullptr);
    auto loop = makeOwned<FakeRunLoop>();
    X11::FrameConfig config;
    config.runLoop = loop;
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(uintptr_t{0x7ffffffe}),
                             PlatformType::kX11EmbedWindowID, &config));
    EXPECT_EQ(frame->getPlatformFrame(), nullptr);
    EXPECT_EQ(loop->eventHandlerCount(), 0u);
    EXPECT_EQ(X11::RunLoop::get(), nullptr) << "a failed open keeps no run loop";
    frame->close();
    VSTGUI::exit();
}

} // namespace
