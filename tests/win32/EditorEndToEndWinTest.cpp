// The built bundle with its editor as a Windows host drives it: loaded with LoadLibraryW,
// processor and controller made and connected through the factory, the editor attached to the
// host's HWND at 150 %, a drawbar dragged with hardware input, and the host carrying the edit
// into the processor's next block, whose drawbar controllers are checked.
#include "WinTestSupport.h"

#include "host/HostKit.h"
#include "product/BarvoxIds.h"
#include "support/RealtimeGuard.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace mfk::wintest;
using mfk::host::ComponentHandler;

namespace
{

constexpr Vst::ParamID kWheelThru = 0x20010; // controller 1 on channel 0
constexpr int kHostX = 40, kHostY = 30;
constexpr double kZoom = 1.5;
// The layout in base units: manual A's 4' column, its manual's top and the slider's track ends.
constexpr double kColumnA4 = 231;
constexpr double kColumnA16 = 103;
constexpr double kManualTop = 74;
constexpr double kTrackInset = 11 + 1 + 18;
constexpr double kTrack = 176 - 2 * kTrackInset;

double thumbY(int position)
{
    return kManualTop + kTrackInset + position / 8.0 * kTrack;
}
int screenX(double x)
{
    return kHostX + static_cast<int>(x * kZoom);
}
int screenY(double y)
{
    return kHostY + static_cast<int>(y * kZoom);
}

using Sent = std::vector<std::pair<int, int>>;

} // namespace

TEST(EditorEndToEndWin, aDrawbarDraggedInTheBundlesEditorReachesTheProcessor)
{
    HostWindow hostWindow(kHostX, kHostY, 720, 700);
    ASSERT_NE(hostWindow.hwnd, nullptr);
    std::string error;
    auto module = mfk::host::Module::load(MFK_BUNDLE_DIR, &error);
    ASSERT_NE(module, nullptr) << error;
    Vst::HostApplication host;
    ComponentHandler handler;
    mfk::host::PlugFrame plugFrame;
    auto component = module->create<Vst::IComponent>(vxm::barvox::kProcessorUid);
    auto controller = module->create<Vst::IEditController>(vxm::barvox::kControllerUid);
    ASSERT_TRUE(component && controller);
    ASSERT_EQ(component->initialize(&host), kResultOk);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    FUnknownPtr<Vst::IConnectionPoint> processorPoint(component), controllerPoint(controller);
    ASSERT_TRUE(processorPoint && controllerPoint);
    mfk::host::connect(processorPoint, controllerPoint);
    ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    ASSERT_TRUE(processor);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    processor->setProcessing(true);
    // The controller's state with the editor scale, as a host restores a project.
    unsigned char ui[16] = {'K', 'F', 'U', 'I', 1, 0, 0, 0};
    uint64 bits;
    std::memcpy(&bits, &kZoom, 8);
    for (int i = 0; i < 8; ++i)
        ui[8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    Steinberg::MemoryStream uiState(ui, sizeof ui);
    ASSERT_EQ(controller->setState(&uiState), kResultOk);

    auto view = owned(controller->createView(Vst::ViewType::kEditor));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultFalse);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 699);
    EXPECT_EQ(size.getHeight(), 687);
    ASSERT_EQ(view->setFrame(&plugFrame), kResultOk);
    ASSERT_EQ(view->attached(hostWindow.hwnd, kPlatformTypeHWND), kResultOk);
    const HWND child = GetWindow(hostWindow.hwnd, GW_CHILD);
    ASSERT_NE(child, nullptr) << "the editor's window is a child of the host's";
    // The first paint: manual A's 16' thumb, fully out, in orange.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            return Capture(child).at(static_cast<int>(kColumnA16 * kZoom),
                                     static_cast<int>(thumbY(8) * kZoom)) == 0xFFB347;
        }));

    // Manual A's 4' from 0 out to 5, grabbed at its thumb.
    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, screenX(kColumnA4), screenY(thumbY(0)));
    mouse(MOUSEEVENTF_LEFTDOWN);
    for (int i = 1; i <= 6; ++i)
        mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, screenX(kColumnA4),
              screenY(thumbY(0) + (thumbY(5) - thumbY(0)) * i / 6));
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pumpUntil(
        [&] {
            return !handler.calls.empty() &&
                   handler.calls.back().kind == ComponentHandler::Call::End;
        }));
    EXPECT_EQ(handler.calls.front().kind, ComponentHandler::Call::Begin);
    double last = -1;
    for (const auto& c : handler.calls)
    {
        EXPECT_EQ(c.id, 103u);
        if (c.kind == ComponentHandler::Call::Perform)
            last = c.value;
    }
    EXPECT_EQ(last, 0.625);

    // The host hands the edits to the processor's next block with a wheel message at 0: only
    // the 4' moved, to position 5: (64 + 80 - 1) / 2.
    mfk::host::ProcessBlock block{64};
    for (const auto& c : handler.calls)
        if (c.kind == ComponentHandler::Call::Perform)
            block.inParams.add(c.id, 0, c.value);
    block.inParams.add(kWheelThru, 5, 0.0);
    Vst::ProcessData& data = block.prepare(64);
    tresult result = kResultFalse;
    {
        mfk::test::RealtimeScope realtime;
        result = processor->process(data);
        EXPECT_TRUE(realtime.counts().clean());
    }
    ASSERT_EQ(result, kResultOk);
    Sent sent;
    for (const Vst::Event& e : block.outEvents.events())
        if (e.type == Vst::Event::kLegacyMIDICCOutEvent)
            sent.emplace_back(e.midiCCOut.controlNumber, e.midiCCOut.value);
    EXPECT_EQ(sent, (Sent{{22, 127},
                          {23, 127},
                          {24, 127},
                          {25, 71},
                          {26, 0},
                          {27, 0},
                          {28, 0},
                          {29, 0},
                          {30, 0}}));
    EXPECT_TRUE(VSTGUI::Win32::writePNG(Capture(child).image,
                                        MFK_TEST_IMAGE_DIR "/win32-bundle-editor-150.png"));

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(IsWindow(child));
    view->setFrame(nullptr);
    view = nullptr;
    processor->setProcessing(false);
    component->setActive(false);
    mfk::host::disconnect(processorPoint, controllerPoint);
    controller->setComponentHandler(nullptr);
    controller->terminate();
    component->terminate();
}
