// A toolkit control in a real X11 window, wired the way a plug-in editor is: the host's run loop
// (from its IPlugFrame) carries the window through the framework's adapter, the control draws
// with the toolkit's helpers, and a click and a key sent through the X server step its value.
#include "GuiTestSupport.h"

#include "framework/gui/HostRunLoop.h"
#include "framework/gui/Toolkit.h"
#include "host/RunLoop.h"
#include "tests/x11/XServer.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/linux/x11platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace
{

using namespace VSTGUI;
using mfk::gui::test::RecordingListener;
using mfk::gui::test::TestControl;
using mfk::test::InputLock;
using mfk::test::XServer;

uint32_t rgb(const CColor& c)
{
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

// Drives the host's loop as a host's UI thread would, until done() or a deadline.
bool pump(mfk::host::RunLoop& host, const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= end)
            return done();
        host.fireEvents();
        host.advance(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The control steps by keys; a click takes the focus, which shows in the accent colour.
class ClickableControl : public TestControl
{
public:
    using TestControl::TestControl;
    void onMouseDownEvent(MouseDownEvent& event) override
    {
        takeFocus();
        invalid();
        event.consumed = true;
    }
};

TEST(VectorControlInX11Window, drawsAndStepsThroughTheHostRunLoop)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY is unset)";
    InputLock input;
    XServer server;
    ASSERT_TRUE(server.ok());
    constexpr int kParentX = 40, kParentY = 30;
    const xcb_window_t parent = server.createParent(kParentX, kParentY, 300, 200);

    mfk::gui::initToolkit(nullptr);
    mfk::host::RunLoop host;
    const SharedPointer<X11::IRunLoop> adapter = makeOwned<mfk::gui::HostRunLoop>(&host);
    X11::RunLoop::init(adapter);

    RecordingListener listener;
    auto* frame = new CFrame(CRect(0, 0, 200, 100), nullptr);
    frame->setBackgroundColor(mfk::gui::Theme::background);
    frame->setZoom(1.5);
    frame->setSize(300, 150);
    auto* control = new ClickableControl(CRect(20, 20, 120, 80), &listener, 7);
    control->setStepCount(8);
    frame->addView(control);

    ASSERT_TRUE(frame->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                            PlatformType::kX11EmbedWindowID));
    EXPECT_GT(host.eventHandlerCount(), 0u) << "the window rides on the host's loop";
    auto* x11 = dynamic_cast<X11::IX11Frame*>(frame->getPlatformFrame());
    ASSERT_NE(x11, nullptr);
    const xcb_window_t child = x11->getX11WindowID();

    // The control's body covers base units 20..120 x 20..80: device pixels 30..180 x 30..120.
    const uint32_t track = rgb(mfk::gui::Theme::track);
    const uint32_t accent = rgb(mfk::gui::Theme::accent);
    ASSERT_TRUE(pump(host, [&] { return server.pixel(child, 105, 75) == track; }));
    EXPECT_EQ(server.pixel(child, 10, 10), rgb(mfk::gui::Theme::background));

    server.moveTo(kParentX + 105, kParentY + 75);
    server.button(1, true);
    server.button(1, false);
    ASSERT_TRUE(pump(host, [&] { return server.pixel(child, 105, 75) == accent; }))
        << "a click makes the control the focus view";
    server.savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/gui-control-x11-focused.png");

    const uint8_t up = server.keycodeOf(XKB_KEY_Up);
    ASSERT_NE(up, 0);
    server.key(up, true);
    server.key(up, false);
    ASSERT_TRUE(pump(host, [&] { return listener.changes > 0; }));
    EXPECT_EQ(listener.calls, "BVE");
    EXPECT_FLOAT_EQ(control->getValue(), 1.0f / 8);

    frame->close();
    EXPECT_EQ(host.eventHandlerCount(), 0u);
    X11::RunLoop::exit();
    mfk::gui::shutdownToolkit();
}

} // namespace
