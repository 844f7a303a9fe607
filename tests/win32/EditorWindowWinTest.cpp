// The product's editor as a Windows host opens it: created by the controller, offered for
// "HWND" only, attached to the host's window at 150 %, drawn there, and a drawbar dragged with
// hardware input sends its edit bracket through the component handler.
#include "WinTestSupport.h"

#include "framework/gui/PluginView.h"
#include "framework/gui/Toolkit.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorVSlider.h"
#include "host/HostKit.h"
#include "product/BarvoxController.h"
#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "vstgui/lib/platform/offscreen.h"
#include "vstgui/lib/platform/win32/win32platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Steinberg;
using namespace mfk::wintest;

namespace
{

uint32_t rgb(const VSTGUI::CColor& c)
{
    return static_cast<uint32_t>(c.red) << 16 | static_cast<uint32_t>(c.green) << 8 | c.blue;
}

std::string callsOf(const mfk::host::ComponentHandler& handler)
{
    std::string out;
    for (const auto& c : handler.calls)
    {
        using Call = mfk::host::ComponentHandler::Call;
        out += c.kind == Call::Begin     ? "B" + std::to_string(c.id) + " "
               : c.kind == Call::Perform ? "P" + std::to_string(c.id) + " "
               : c.kind == Call::End     ? "E" + std::to_string(c.id) + " "
                                         : std::string("R ");
    }
    return out;
}

} // namespace

TEST(EditorWin, opensOnAHostHwndAtItsZoomAndADrawbarDragSendsOneEditBracket)
{
    constexpr int kHostX = 40, kHostY = 30;
    HostWindow host(kHostX, kHostY, 720, 700);
    ASSERT_NE(host.hwnd, nullptr);
    Vst::HostApplication hostApp;
    mfk::host::ComponentHandler handler;
    mfk::host::PlugFrame plugFrame;
    auto controller = owned(new vxm::barvox::BarvoxController);
    ASSERT_EQ(controller->initialize(&hostApp), kResultOk);
    controller->setComponentHandler(&handler);
    controller->editorScale = 1.5;

    auto view = owned(controller->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    view->setFrame(&plugFrame);
    EXPECT_EQ(view->attached(host.hwnd, kPlatformTypeX11EmbedWindowID), kResultFalse);
    ASSERT_EQ(view->attached(host.hwnd, kPlatformTypeHWND), kResultOk);

    auto* editor = dynamic_cast<vxm::barvox::BarvoxEditor*>(view.get());
    ASSERT_NE(editor, nullptr);
    auto* win32 = dynamic_cast<VSTGUI::Win32::IWin32Frame*>(editor->getFrame()->getPlatformFrame());
    ASSERT_NE(win32, nullptr);
    const HWND child = static_cast<HWND>(win32->getHWND());
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 699); // 466 x 458 base units at 150 %
    EXPECT_EQ(client.bottom, 687);

    // Manual A's 16' drawbar, fully out by default: its thumb at the bottom of the track.
    auto* bar = editor->drawbars[0][0];
    ASSERT_NE(bar, nullptr);
    VSTGUI::CPoint thumb(bar->getViewSize().getCenter().x, bar->getTrackBottom());
    VSTGUI::CPoint middle(thumb.x, (bar->getTrackTop() + bar->getTrackBottom()) / 2.);
    bar->localToFrame(thumb);
    bar->localToFrame(middle);
    const auto px = [](double v) { return static_cast<int>(std::lround(v * 1.5)); };

    ASSERT_TRUE(
        pumpUntil([&] { return Capture(child).at(4, 4) == rgb(mfk::gui::Theme::background); }));
    const Capture shown(child);
    EXPECT_TRUE(VSTGUI::Win32::writePNG(shown.image, MFK_TEST_IMAGE_DIR "/win32-editor-150.png"));

    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kHostX + px(thumb.x), kHostY + px(thumb.y));
    mouse(MOUSEEVENTF_LEFTDOWN);
    for (int i = 1; i <= 6; ++i)
        mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kHostX + px(thumb.x),
              kHostY + px(thumb.y + (middle.y - thumb.y) * i / 6.));
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pumpUntil(
        [&]
        { return !handler.calls.empty() && callsOf(handler).find("E100") != std::string::npos; }))
        << callsOf(handler);
    const std::string calls = callsOf(handler);
    EXPECT_EQ(calls.rfind("B100 P100 ", 0), 0u) << calls;
    EXPECT_EQ(calls.substr(calls.size() - 5), "E100 ") << calls;
    // Half-way up the track is position 4 of 8.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(vxm::barvox::kParamDrawbarA), 0.5);

    // After the partial repaints of the drag, the window shows what a full render draws.
    ASSERT_TRUE(pumpUntil([&] { return !GetUpdateRect(child, nullptr, FALSE); }));
    const Capture after(child);
    VSTGUI::Offscreen::OffscreenFrame full(editor->getFrame());
    ASSERT_TRUE(full.render());
    int differing = 0;
    for (int y = 0; y < after.image.height; ++y)
        for (int x = 0; x < after.image.width; ++x)
            differing += after.at(x, y) != rgb(full.pixel(x, y)) ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(
        VSTGUI::Win32::writePNG(after.image, MFK_TEST_IMAGE_DIR "/win32-editor-dragged.png"));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(IsWindow(child));
    view->setFrame(nullptr);
    view = nullptr;
    controller->setComponentHandler(nullptr);
    controller->terminate();
    mfk::gui::shutdownToolkit();
}
