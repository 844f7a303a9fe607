// The editor view in a real X11 window as a host drives it: created through the controller,
// attached to the host's window with the host's frame and run loop, dragged, scaled through its
// menu and the host's content scale, paged, removed, attached again and released.
#include "EditorTestSupport.h"

#include "framework/gui/Toolkit.h"
#include "tests/x11/XServer.h"

#include "vstgui/lib/platform/common/frameimpl.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace mfk::gui::test
{
namespace
{

using namespace Steinberg;
using mfk::test::InputLock;
using mfk::test::XServer;
using VSTGUI::CPoint;
using VSTGUI::CRect;

// Right of the windows that other X11 tests open without the input lock, so no window of
// theirs exposes ours while it counts its paints.
constexpr int kParentX = 361, kParentY = 104;
constexpr int kParentWidth = 919, kParentHeight = 920;

uint32_t rgb(const VSTGUI::CColor& c)
{
    return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

void* windowHandle(xcb_window_t window)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

struct X11Host : EditorHostBase
{
    tresult attach(xcb_window_t parent)
    {
        return view->attached(windowHandle(parent), kPlatformTypeX11EmbedWindowID);
    }

    // Runs the host's loop as its UI thread would, until done() or a deadline.
    bool pump(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return done();
            step();
        }
        return true;
    }
    void step(uint64 ms = 5)
    {
        loop.fireEvents();
        loop.advance(ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    // ms of the host's loop, however much happens.
    void run(uint64 ms)
    {
        for (uint64 t = 0; t < ms; t += 5)
            step();
    }

    double zoom() const { return editor->getFrame()->getZoom(); }
    xcb_window_t child() const
    {
        auto* x11 = dynamic_cast<VSTGUI::X11::IX11Frame*>(editor->getFrame()->getPlatformFrame());
        return x11 ? x11->getX11WindowID() : 0;
    }
    // A point of the frame in base units, on the root window.
    void moveTo(const CPoint& p)
    {
        server.moveTo(kParentX + static_cast<int>(std::lround(p.x * zoom())),
                      kParentY + static_cast<int>(std::lround(p.y * zoom())));
    }
    void click(const CPoint& p)
    {
        moveTo(p);
        server.button(1, true);
        server.button(1, false);
        server.sync();
    }
    uint32_t pixel(const CPoint& p)
    {
        return server.pixel(child(), static_cast<int>(std::lround(p.x * zoom())),
                            static_cast<int>(std::lround(p.y * zoom())));
    }
    VSTGUI::MenuOverlay* menu() const { return editor->getFrame()->impl().menu.get(); }
    // Opens the menu with a click on its button and clicks row (separators counted).
    bool pickMenuRow(int row)
    {
        click(centreOf(editor->getMenuButton()));
        if (!pump([&] { return menu() != nullptr; }))
            return false;
        const CRect r = menu()->getRect();
        double y = r.top + 4;
        for (int i = 0; i < row; ++i)
            y += menu()->getMenu()->getEntry(i)->isSeparator() ? 9 : 22;
        click(CPoint(r.left + 30, y + 11));
        return pump([&] { return menu() == nullptr; });
    }
    bool windowIs(int width, int height)
    {
        int w = 0, h = 0;
        return server.geometry(child(), w, h) && w == width && h == height;
    }

    XServer server;
};

bool startsWith(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

TEST(PluginViewInX11Window, a_host_opens_edits_scales_pages_closes_and_reopens_the_editor)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY is unset)";
    InputLock input;
    X11Host host;
    ASSERT_TRUE(host.server.ok());
    const xcb_window_t parent =
        host.server.createParent(kParentX, kParentY, kParentWidth, kParentHeight);
    TestEditor* editor = host.create();
    ASSERT_TRUE(editor);
    ASSERT_EQ(host.attach(parent), kResultOk);
    EXPECT_GT(host.loop.eventHandlerCount(), 0u) << "the window rides on the host's loop";
    ASSERT_NE(host.child(), 0u);
    ASSERT_TRUE(host.pump([&] { return editor->probe->paints > 0; }));
    ASSERT_TRUE(host.pump([&] { return host.pixel(CPoint(300, 400)) == rgb(Theme::background); }));
    EXPECT_EQ(host.attach(parent), kResultFalse) << "a second attach is refused";

    // A drag on the left slider: begin, then set and perform with one value each, then end.
    host.controller->log.clear();
    const CPoint thumb(editor->left->getViewSize().getCenter().x, editor->left->getThumbY());
    host.moveTo(thumb);
    host.server.button(1, true);
    for (int dy = 8; dy <= 48; dy += 8)
    {
        host.moveTo(thumb + CPoint(0, dy));
        host.server.sync();
        host.run(10);
    }
    host.server.button(1, false);
    host.server.sync();
    ASSERT_TRUE(host.pump(
        [&]
        {
            return editor->left->isEditing() == false && !host.controller->log.empty() &&
                   host.controller->log.back() == "end 100";
        }));
    const auto& log = host.controller->log;
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log.front(), "begin 100");
    std::vector<double> performed;
    for (size_t i = 1; i + 1 < log.size(); i += 2)
    {
        ASSERT_TRUE(startsWith(log[i], "set 100 ")) << log[i];
        EXPECT_EQ(log[i + 1], "perform " + log[i].substr(4)) << "the same value, in this order";
        performed.push_back(std::stod(log[i].substr(8)));
    }
    EXPECT_EQ(log.size() % 2, 0u) << "nothing but pairs between begin and end";
    using Call = mfk::host::ComponentHandler::Call;
    const auto& calls = host.handler.calls;
    ASSERT_EQ(calls.size(), performed.size() + 2);
    EXPECT_EQ(calls.front().kind, Call::Begin);
    EXPECT_EQ(calls.back().kind, Call::End);
    for (size_t i = 0; i < performed.size(); ++i)
    {
        EXPECT_EQ(calls[i + 1].kind, Call::Perform);
        EXPECT_NEAR(calls[i + 1].value, performed[i], 1e-6);
    }
    EXPECT_GT(performed.back(), 0.5) << "dragged down a drawbar-style slider";
    EXPECT_NEAR(host.controller->getParamNormalized(kLeft), performed.back(), 1e-6);

    // A change from the host shows within one poll.
    host.controller->setParamNormalized(kRight, 7.0 / 8);
    host.loop.advance(33);
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.875f);
    const CPoint rightThumb(editor->right->getViewSize().getCenter().x, editor->right->getThumbY());
    EXPECT_TRUE(host.pump([&] { return host.pixel(rightThumb) == rgb(Theme::accent); }));

    // Idle: a second of the host's loop with the pointer away paints nothing.
    host.server.moveTo(2, 2);
    host.server.sync();
    host.run(300);
    const int settled = editor->probe->paints;
    host.run(1000);
    const int idlePaints = editor->probe->paints - settled;
    EXPECT_EQ(idlePaints, 0);

    // One parameter changes: one paint, of that control's rectangle.
    host.controller->setParamNormalized(kRight, 1.0 / 8);
    host.loop.advance(33);
    ASSERT_TRUE(host.pump([&] { return editor->probe->paints > settled + idlePaints; }));
    host.run(300);
    const int changePaints = editor->probe->paints - settled - idlePaints;
    const CRect painted = editor->probe->lastArea;
    CRect allowed = rectOf(editor->right);
    allowed.extend(2, 2);
    EXPECT_EQ(changePaints, 1);
    EXPECT_TRUE(allowed.rectOverlap(painted) && CRect(painted).bound(allowed) == painted)
        << "painted " << painted.left << "," << painted.top << " - " << painted.right << ","
        << painted.bottom;
    std::printf("[ measure  ] paints in 1 s idle: %d; after one parameter change: %d, area "
                "%.1f x %.1f of 466 x 458\n",
                idlePaints, changePaints, painted.getWidth(), painted.getHeight());

    // The host's content scale: the frame at once, the host one tick later.
    ASSERT_EQ(editor->setContentScaleFactor(1.25f), kResultTrue);
    EXPECT_TRUE(host.plugFrame.resizes.empty());
    host.loop.advance(1);
    ASSERT_EQ(host.plugFrame.resizes.size(), 1u);
    EXPECT_EQ(host.plugFrame.resizes[0].getWidth(), 583);
    EXPECT_EQ(host.plugFrame.resizes[0].getHeight(), 573);
    EXPECT_TRUE(host.pump([&] { return host.windowIs(583, 573); }));
    ASSERT_EQ(editor->setContentScaleFactor(1.0f), kResultTrue);
    host.loop.advance(1);
    ASSERT_EQ(host.plugFrame.resizes.size(), 2u);

    // The scale menu, clicked: 150 %, then 200 %.
    const struct
    {
        int row;
        double scale;
        int32 width, height;
    } picks[] = {{3, 1.5, 699, 687}, {4, 2.0, 932, 916}};
    for (const auto& pick : picks)
    {
        SCOPED_TRACE(pick.scale);
        const size_t before = host.plugFrame.resizes.size();
        ASSERT_TRUE(host.pickMenuRow(pick.row));
        EXPECT_EQ(editor->getUserScale(), pick.scale);
        EXPECT_EQ(host.controller->editorScale, pick.scale);
        ViewRect size;
        host.view->getSize(&size);
        EXPECT_EQ(size.getWidth(), pick.width);
        EXPECT_EQ(size.getHeight(), pick.height);
        ASSERT_EQ(host.plugFrame.resizes.size(), before + 1);
        EXPECT_EQ(host.plugFrame.resizes.back().getWidth(), pick.width);
        EXPECT_EQ(host.plugFrame.resizes.back().getHeight(), pick.height);
        EXPECT_TRUE(host.pump([&] { return host.windowIs(pick.width, pick.height); }));
    }
    host.pump([&] { return host.pixel(CPoint(300, 400)) == rgb(Theme::background); });
    host.server.savePng(host.child(), std::string(MFK_TEST_IMAGE_DIR) + "/view-x11-200.png");

    // The product's menu item shows the overlay page; its close button returns.
    ASSERT_TRUE(host.pickMenuRow(0));
    EXPECT_EQ(editor->getCurrentPage(), 1);
    EXPECT_FALSE(editor->getMenuButton()->isVisible());
    EXPECT_TRUE(host.pump([&] { return host.pixel(thumb) == rgb(Theme::background); }))
        << "the page covers the sliders";
    host.click(CPoint(445, 15));
    EXPECT_TRUE(host.pump([&] { return editor->getCurrentPage() == 0; }));
    EXPECT_TRUE(editor->getMenuButton()->isVisible());

    // Removed, attached again at the stored scale, then released without removal.
    ASSERT_EQ(host.view->removed(), kResultOk);
    EXPECT_EQ(host.loop.eventHandlerCount(), 0u);
    EXPECT_EQ(host.loop.timerCount(), 0u);
    host.server.sync();
    EXPECT_TRUE(host.server.children(parent).empty());
    ASSERT_EQ(host.attach(parent), kResultOk);
    EXPECT_EQ(editor->builds, 2);
    EXPECT_TRUE(host.pump([&] { return host.windowIs(932, 916); }));
    host.view = nullptr;
    EXPECT_EQ(host.loop.eventHandlerCount(), 0u);
    EXPECT_EQ(host.loop.timerCount(), 0u);
}

TEST(PluginViewInX11Window, a_parent_that_is_no_window_or_goes_away_is_survived)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY is unset)";
    InputLock input; // its windows would expose the other test's
    X11Host host;
    ASSERT_TRUE(host.server.ok());
    ASSERT_TRUE(host.create());
    // Ids that name no window: the frame cannot open and nothing stays behind.
    for (const uintptr_t id : {uintptr_t{0}, uintptr_t{0x1fffffe}, uintptr_t{0x100000000ull}})
    {
        EXPECT_EQ(host.view->attached(reinterpret_cast<void*>(id), kPlatformTypeX11EmbedWindowID),
                  kResultFalse)
            << id;
        EXPECT_EQ(host.editor->getFrame(), nullptr);
        EXPECT_EQ(host.loop.timerCount(), 0u);
        EXPECT_EQ(host.loop.eventHandlerCount(), 0u);
    }

    const xcb_window_t parent = host.server.createParent(kParentX, kParentY, 500, 500);
    ASSERT_EQ(host.attach(parent), kResultOk);
    ASSERT_TRUE(host.pump([&] { return host.editor->probe->paints > 0; }));
    // The host destroys its window, and ours with it, while the editor is open.
    host.server.destroy(parent);
    host.server.sync();
    host.run(200);
    host.controller->setParamNormalized(kLeft, 1.0);
    host.run(100);
    EXPECT_EQ(host.view->removed(), kResultOk);
    EXPECT_EQ(host.loop.eventHandlerCount(), 0u);

    const xcb_window_t next = host.server.createParent(kParentX, kParentY, 500, 500);
    ASSERT_EQ(host.attach(next), kResultOk);
    EXPECT_TRUE(host.pump([&] { return host.editor->probe->paints > 0; }));
    EXPECT_EQ(host.view->removed(), kResultOk);
}

} // namespace
} // namespace mfk::gui::test
