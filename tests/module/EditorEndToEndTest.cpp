// The built bundle with its editor, driven as a host and a user drive it: processor and
// controller made and connected through the factory, the editor opened in an X11 window under
// the X server at 100 % and 200 %, drawbars dragged and buttons pressed through the server, the
// host carrying the edits into the processor's next block, and the drawbar controllers that
// come out checked.
#include "host/HostKit.h"
#include "product/BarvoxIds.h"
#include "support/RealtimeGuard.h"
#include "support/UserFolder.h"
#include "tests/x11/Pointer.h"
#include "tests/x11/XEmbedHost.h"
#include "tests/x11/XServer.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <xkbcommon/xkbcommon-keysyms.h>

using namespace Steinberg;
using mfk::host::ComponentHandler;
using mfk::test::InputLock;
using mfk::test::XEmbedHost;
using mfk::test::XServer;

namespace
{

constexpr Vst::ParamID kWheelThru = 0x20010; // controller 1 on channel 0
// Right of the windows that other X11 tests open without the input lock, and the 200 % editor
// still on the 1280 x 1024 screen.
constexpr int kParentX = 348, kParentY = 104;

// The layout in base units: drawbar column centres, manual tops, the slider's track ends for
// its title and value strips (thumb radius 11, one pixel, an 18 high strip).
constexpr double kColumn[9] = {103, 143, 183, 231, 271, 311, 359, 399, 439};
constexpr double kManualTop[2] = {74, 266};
constexpr double kTrackInset = 11 + 1 + 18;
constexpr double kTrack = 176 - 2 * kTrackInset;

double thumbY(int manual, int position)
{
    return kManualTop[manual] + kTrackInset + position / 8.0 * kTrack;
}

using Sent = std::vector<std::pair<int, int>>;

class EditorInHost : public ::testing::TestWithParam<double>
{
protected:
    // One client of the server for the whole suite: Xvfb resets when its last client leaves,
    // and refuses new ones meanwhile.
    static void SetUpTestSuite()
    {
        if (std::getenv("DISPLAY"))
            server = std::make_unique<XServer>();
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY is unset)";
        // Held until the window is gone: other tests' input must not land on it.
        input = std::make_unique<InputLock>();
        std::string error;
        module = mfk::host::Module::load(MFK_BUNDLE_DIR, &error);
        ASSERT_NE(module, nullptr) << error;
        component = module->create<Vst::IComponent>(vxm::barvox::kProcessorUid);
        controller = module->create<Vst::IEditController>(vxm::barvox::kControllerUid);
        ASSERT_TRUE(component && controller);
        ASSERT_EQ(component->initialize(&host), kResultOk);
        ASSERT_EQ(controller->initialize(&host), kResultOk);
        processorPoint = FUnknownPtr<Vst::IConnectionPoint>(component);
        controllerPoint = FUnknownPtr<Vst::IConnectionPoint>(controller);
        ASSERT_TRUE(processorPoint && controllerPoint);
        mfk::host::connect(processorPoint, controllerPoint);
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);

        processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        ASSERT_TRUE(processor);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 512, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true);

        // The processor's state into the controller, then the controller's own state with the
        // editor scale, as a host restores a project.
        Steinberg::MemoryStream processorState;
        ASSERT_EQ(component->getState(&processorState), kResultOk);
        processorState.seek(0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ(controller->setComponentState(&processorState), kResultOk);
        unsigned char ui[16] = {'K', 'F', 'U', 'I', 1, 0, 0, 0};
        const double scale = GetParam();
        uint64 bits;
        std::memcpy(&bits, &scale, 8);
        for (int i = 0; i < 8; ++i)
            ui[8 + i] = static_cast<unsigned char>(bits >> (8 * i));
        Steinberg::MemoryStream uiState(ui, sizeof ui);
        ASSERT_EQ(controller->setState(&uiState), kResultOk);
    }

    void TearDown() override
    {
        if (view)
        {
            EXPECT_EQ(view->removed(), kResultOk);
            view->setFrame(nullptr);
        }
        view = nullptr;
        if (processor)
            processor->setProcessing(false);
        if (component)
            component->setActive(false);
        if (processorPoint && controllerPoint)
            mfk::host::disconnect(processorPoint, controllerPoint);
        if (controller)
        {
            controller->setComponentHandler(nullptr);
            controller->terminate();
        }
        if (component)
            component->terminate();
        processor = nullptr;
        processorPoint = nullptr;
        controllerPoint = nullptr;
        controller = nullptr;
        component = nullptr;
        if (server && parent)
        {
            server->destroy(parent);
            server->sync();
        }
        input.reset();
    }

    // The editor's view, at the size of the controller's stored scale.
    void createView()
    {
        view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        ASSERT_EQ(view->getSize(&size), kResultOk);
        zoom = GetParam();
        EXPECT_EQ(size.getWidth(), std::lround(466 * zoom));
        EXPECT_EQ(size.getHeight(), std::lround(458 * zoom));
        ASSERT_TRUE(server && server->ok());
    }
    // Attached in the host's window into (at the fixture's place on the screen), painted.
    void attachTo(xcb_window_t into)
    {
        ASSERT_EQ(view->setFrame(&plugFrame), kResultOk);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(into)),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        const auto children = server->children(into);
        ASSERT_EQ(children.size(), 1u);
        window = children.front();
        // The first paint: the title strip's background and a thumb of manual A.
        ASSERT_TRUE(pump([&] { return pixel(kColumn[0], thumbY(0, 8)) == 0xFFB347; }));
    }
    void openEditor()
    {
        ASSERT_NO_FATAL_FAILURE(createView());
        parent = server->createParent(kParentX, kParentY, size.getWidth(), size.getHeight());
        ASSERT_NO_FATAL_FAILURE(attachTo(parent));
    }

    // Runs the host's UI loop (window events, and timers unless told not to) until done() or
    // a deadline.
    bool pump(const std::function<bool()>& done, bool timers = true)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return done();
            loop.fireEvents();
            if (timers)
                loop.advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A few rounds of the loop, for input whose effect is checked afterwards.
    void settle()
    {
        for (int i = 0; i < 8; ++i)
        {
            server->sync();
            loop.fireEvents();
            loop.advance(5);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    uint32_t pixel(double x, double y)
    {
        return server->pixel(window, static_cast<int>(x * zoom), static_cast<int>(y * zoom));
    }
    mfk::test::PointerPlace place()
    {
        return {*server, parent, kParentX, kParentY, zoom, [this] { settle(); }};
    }
    void moveTo(double x, double y) { mfk::test::pointerMove(place(), x, y); }
    void click(double x, double y) { mfk::test::pointerClick(place(), x, y); }
    void type(uint32_t keysym)
    {
        const uint8_t code = server->keycodeOf(keysym);
        ASSERT_NE(code, 0) << "no keycode for keysym " << keysym;
        server->key(code, true);
        server->key(code, false);
        settle();
    }
    void drag(double x, double fromY, double toY)
    {
        mfk::test::pointerDrag(place(), x, fromY, toY);
    }

    // What the host does with the edits it received: each performEdit it was told of becomes a
    // point of the next block, in order.
    void deliverEdits()
    {
        for (size_t i = delivered; i < handler.calls.size(); ++i)
            if (handler.calls[i].kind == ComponentHandler::Call::Perform)
                block.inParams.add(handler.calls[i].id, 0, handler.calls[i].value);
        delivered = handler.calls.size();
    }

    // One block: the edits so far, the given input points, a wheel message at offset 5; the
    // drawbar controllers sent, and the output parameters handed to the controller.
    Sent play(int wheel, const std::vector<std::pair<Vst::ParamID, double>>& points = {})
    {
        deliverEdits();
        for (const auto& p : points)
            block.inParams.add(p.first, 1, p.second);
        if (wheel >= 0)
            block.inParams.add(kWheelThru, 5, wheel / 127.0);
        Vst::ProcessData& data = block.prepare(64);
        {
            // The blocks that carry the editor's edits and hand-overs stay real-time safe.
            mfk::test::RealtimeScope realtime;
            EXPECT_EQ(processor->process(data), kResultOk);
            const auto counts = realtime.counts();
            EXPECT_TRUE(counts.clean())
                << counts.allocations << " allocations, " << counts.locks << " locks";
        }
        Sent sent;
        for (const Vst::Event& e : block.outEvents.events())
            if (e.type == Vst::Event::kLegacyMIDICCOutEvent && e.midiCCOut.channel == 0)
                sent.emplace_back(e.midiCCOut.controlNumber, e.midiCCOut.value);
        for (int32 i = 0; i < block.outParams.getParameterCount(); ++i)
        {
            Vst::IParamValueQueue* q = block.outParams.getParameterData(i);
            const int32 n = q ? q->getPointCount() : 0;
            int32 offset = 0;
            Vst::ParamValue value = 0;
            if (n > 0 && q->getPoint(n - 1, offset, value) == kResultOk)
                controller->setParamNormalized(q->getParameterId(), value);
        }
        block.inParams.clear();
        block.inEvents.clear();
        return sent;
    }

    // The edits the handler heard for id since mark, as "B P=0.625 E".
    std::string editsOf(Vst::ParamID id, size_t mark = 0) const
    {
        std::string out;
        for (size_t i = mark; i < handler.calls.size(); ++i)
        {
            const auto& c = handler.calls[i];
            if (c.id != id)
                continue;
            if (!out.empty())
                out += ' ';
            if (c.kind == ComponentHandler::Call::Begin)
                out += 'B';
            else if (c.kind == ComponentHandler::Call::End)
                out += 'E';
            else if (c.kind == ComponentHandler::Call::Perform)
            {
                char buffer[24];
                std::snprintf(buffer, sizeof(buffer), "P=%.4g", c.value);
                out += buffer;
            }
        }
        return out;
    }

    // The pixels of a rectangle of the layout, and of one "In" display.
    std::vector<uint32_t> cell(double left, double top, double right, double bottom)
    {
        // The device pixels pixel() would read at each step, fetched in one request: one a pixel
        // made each poll of the 200 % editor thousands of round trips.
        std::vector<int> xs, ys;
        for (double y = top; y < bottom; y += 1 / zoom)
            ys.push_back(static_cast<int>(y * zoom));
        for (double x = left; x < right; x += 1 / zoom)
            xs.push_back(static_cast<int>(x * zoom));
        std::vector<uint32_t> out;
        if (xs.empty() || ys.empty())
            return out;
        const int width = xs.back() - xs.front() + 1, height = ys.back() - ys.front() + 1;
        const auto read = server->pixels(window, xs.front(), ys.front(), width, height);
        if (read.empty())
        {
            // Once: the polls that read cells would repeat it thousands of times.
            if (!unreadable)
                ADD_FAILURE() << "the window's pixels cannot be read";
            unreadable = true;
            return std::vector<uint32_t>(xs.size() * ys.size(), ~0u);
        }
        for (int y : ys)
            for (int x : xs)
                out.push_back(read[(y - ys.front()) * width + (x - xs.front())]);
        return out;
    }
    std::vector<uint32_t> inCell(int j) { return cell(kColumn[j] - 18, 40, kColumn[j] + 18, 60); }

    // Clicks a number field open, replaces its number with digits and presses Return.
    void retype(double x, double y, const char* digits)
    {
        click(x, y);
        for (int i = 0; i < 3; ++i)
            type(XKB_KEY_BackSpace);
        for (const char* c = digits; *c; ++c)
            type(static_cast<uint32_t>(*c));
        type(XKB_KEY_Return);
    }

    // The thru parameter the host feeds with controller cc on MIDI channel index channel.
    Vst::ParamID thruOf(int cc, int channel = 0)
    {
        FUnknownPtr<Vst::IMidiMapping> mapping(controller);
        Vst::ParamID id = 0;
        EXPECT_TRUE(mapping);
        if (mapping)
        {
            EXPECT_EQ(mapping->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                                           static_cast<Vst::CtrlNumber>(cc), id),
                      kResultOk);
        }
        return id;
    }
    // Whether the last block sent controller cc on MIDI channel index channel.
    bool sentLastBlock(int channel, int cc) const
    {
        for (const Vst::Event& e : block.outEvents.events())
            if (e.type == Vst::Event::kLegacyMIDICCOutEvent && e.midiCCOut.channel == channel &&
                e.midiCCOut.controlNumber == cc)
                return true;
        return false;
    }

    void openSettings()
    {
        click(445, 15);
        click(456, 26 + 4 + 11); // the first entry: "Settings…"
        ASSERT_TRUE(pump([&] { return pixel(kColumn[2], 200) == 0x1E2024; }))
            << "the settings page covers the drawbars";
    }

    Vst::HostApplication host;
    ComponentHandler handler;
    mfk::host::RunLoop loop;
    mfk::host::PlugFrame plugFrame{&loop};
    std::unique_ptr<mfk::host::Module> module;
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IAudioProcessor> processor;
    IPtr<Vst::IConnectionPoint> processorPoint, controllerPoint;
    IPtr<IPlugView> view;
    ViewRect size;
    static std::unique_ptr<XServer> server;
    std::unique_ptr<InputLock> input;
    xcb_window_t parent = 0, window = 0;
    double zoom = 1.0;
    bool unreadable = false;
    mfk::host::ProcessBlock block{64};
    size_t delivered = 0;
};

std::unique_ptr<XServer> EditorInHost::server;

// How long the editor keeps a button's gestures open after its last edit.
constexpr Steinberg::uint64 kButtonHoldMs = 250;

} // namespace

TEST_P(EditorInHost, dragsPressesAndPresetsReachTheProcessorAndTheInRowFollowsIt)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(play(0), (Sent{{22, 127},
                             {23, 127},
                             {24, 127},
                             {25, 0},
                             {26, 0},
                             {27, 0},
                             {28, 0},
                             {29, 0},
                             {30, 0}}));

    // Manual A's 4' from 0 out to 5, manual B's 1' from 8 in to 2, each grabbed at its thumb.
    drag(kColumn[3], thumbY(0, 0), thumbY(0, 5));
    drag(kColumn[8], thumbY(1, 8), thumbY(1, 2));
    const std::string a4 = editsOf(103), b1 = editsOf(118);
    EXPECT_EQ(a4.substr(0, 2), "B ") << a4;
    EXPECT_EQ(a4.substr(a4.size() - 9), "P=0.625 E") << a4;
    EXPECT_EQ(b1.substr(0, 2), "B ") << b1;
    EXPECT_EQ(b1.substr(b1.size() - 8), "P=0.25 E") << b1;
    // Only A's 4' moved at wheel 0 (position 5: (64 + 80 - 1) / 2); at 127 manual B plays.
    EXPECT_EQ(play(0), (Sent{{25, 71}}));
    EXPECT_EQ(play(127), (Sent{{25, 127}, {26, 127}, {27, 127}, {28, 127}, {29, 127}, {30, 23}}));

    // Drawbar controllers at the input are caught: the 16' and 8' at 100 (position 7).
    const auto blank = inCell(0);
    EXPECT_EQ(inCell(2), blank);
    EXPECT_EQ(play(-1, {{thruOf(22), 100 / 127.0}, {thruOf(24), 100 / 127.0}}), Sent{});
    loop.advance(33); // one poll, then only window events: the paint of what it found
    ASSERT_TRUE(pump([&] { return inCell(0) != blank; }, false)) << "the In row shows the catch";
    EXPECT_EQ(inCell(2), inCell(0)) << "both show 7";
    EXPECT_EQ(inCell(4), blank) << "nothing caught there";
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-x11-caught-" +
                                std::to_string(std::lround(zoom * 100)) + ".png");

    // "A" takes them: 16' and 8' from 8 to 7, each its own edit, which ends after the hold.
    const size_t beforeA = handler.calls.size();
    click(44, kManualTop[0] + 88);
    EXPECT_EQ(editsOf(100, beforeA), "B P=0.875");
    loop.advance(kButtonHoldMs);
    EXPECT_EQ(editsOf(100, beforeA), "B P=0.875 E");
    EXPECT_EQ(editsOf(102, beforeA), "B P=0.875 E");
    for (Vst::ParamID id : {101u, 103u, 104u, 105u, 106u, 107u, 108u})
        EXPECT_EQ(editsOf(id, beforeA), "") << id;
    // Position 7 is (96 + 112 - 1) / 2; the 5 1/3' stays at 8 from manual B and is not sent.
    EXPECT_EQ(play(0),
              (Sent{{22, 103}, {24, 103}, {25, 71}, {26, 0}, {27, 0}, {28, 0}, {29, 0}, {30, 0}}));

    // The settings page through the menu button, then "Blue 3" on a host that drops the
    // edits of parameters it does not offer for automation.
    ASSERT_NO_FATAL_FAILURE(openSettings());
    handler.dropEditsOfUnlistedParameters(controller);
    const size_t beforePreset = handler.calls.size();
    click(241, 78 + 34 * 3 + 13);
    loop.advance(kButtonHoldMs);
    for (Vst::ParamID id = 121; id <= 128; ++id)
        EXPECT_EQ(editsOf(id, beforePreset), "B E") << id << ": the host dropped the perform";
    EXPECT_EQ(handler.droppedPerforms, 8u);
    // The processor plays the preset's starts all the same: 16' and 8' at position 7, 4' at 5.
    EXPECT_EQ(play(0), (Sent{{22, 111},
                             {23, 127},
                             {24, 111},
                             {25, 79},
                             {26, 0},
                             {27, 0},
                             {28, 0},
                             {29, 0},
                             {30, 0}}));
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-x11-settings-" +
                                std::to_string(std::lround(zoom * 100)) + ".png");
}

TEST_P(EditorInHost, learnTakesTheNextControllerWhichThenMorphsWhileTheWheelPassesThrough)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(play(0).size(), 9u) << "the wheel morphs at first";
    ASSERT_NO_FATAL_FAILURE(openSettings());

    // The morph controller's number and channel fields, and the Learn button, in base units.
    const auto ccCell = [&] { return cell(343, 282, 383, 300); };
    const auto channelCell = [&] { return cell(399, 282, 439, 300); };
    constexpr double kLearnX = 391, kLearnY = 339;
    const auto before = ccCell();
    EXPECT_EQ(channelCell(), before) << "both show 1";

    click(kLearnX, kLearnY);
    moveTo(kLearnX, 440); // off the button, so it is drawn without hover
    ASSERT_TRUE(pump([&] { return pixel(kLearnX - 44, kLearnY) == 0x4FD18B; }))
        << "the Learn button is lit while it listens";
    EXPECT_EQ(ccCell(), before) << "nothing learned yet";

    // Controller 11 on MIDI channel 3 arrives; the page shows it after one poll.
    play(-1, {{thruOf(11, 2), 64 / 127.0}});
    loop.advance(33);
    ASSERT_TRUE(pump([&] { return ccCell() != before && channelCell() != before; }, false));
    EXPECT_NE(ccCell(), channelCell());
    ASSERT_TRUE(pump([&] { return pixel(kLearnX - 44, kLearnY) == 0x363A43; }))
        << "the Learn button is back at rest";
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-x11-learned-" +
                                std::to_string(std::lround(zoom * 100)) + ".png");
    // They show what the fields show for 11 and 3 typed by hand: typing them changes nothing.
    const auto learnedCc = ccCell(), learnedChannel = channelCell();
    retype(363, 291, "11");
    retype(419, 291, "3");
    loop.advance(33);
    settle();
    EXPECT_EQ(ccCell(), learnedCc);
    EXPECT_EQ(channelCell(), learnedChannel);

    // The wheel on channel 1 now passes through and morphs nothing; controller 11 on channel 3
    // morphs (manual B at its top: the 4' to 1' come out) and is used up; on channel 1 it is an
    // ordinary controller.
    EXPECT_EQ(play(127), (Sent{{1, 127}}));
    EXPECT_EQ(play(-1, {{thruOf(11, 2), 1.0}}),
              (Sent{{25, 127}, {26, 127}, {27, 127}, {28, 127}, {29, 127}, {30, 127}}));
    EXPECT_FALSE(sentLastBlock(2, 11));
    EXPECT_EQ(play(-1, {{thruOf(11, 0), 50 / 127.0}}), (Sent{{11, 50}}));
}

TEST_P(EditorInHost, anEditorClosedWhileLearnListensLeavesTheMorphControllerAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(play(0).size(), 9u);
    ASSERT_NO_FATAL_FAILURE(openSettings());
    constexpr double kLearnX = 391, kLearnY = 339;
    click(kLearnX, kLearnY);
    moveTo(kLearnX, 440);
    ASSERT_TRUE(pump([&] { return pixel(kLearnX - 44, kLearnY) == 0x4FD18B; }))
        << "the Learn button is lit while it listens";

    // The host closes the editor as hosts do: removed, then released.
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view = nullptr;

    // Controller 11 on MIDI channel 3 is an ordinary controller and passes through; the wheel
    // still morphs (manual B at its top: the 4' to 1' come out).
    EXPECT_EQ(play(-1, {{thruOf(11, 2), 64 / 127.0}}), Sent{});
    EXPECT_TRUE(sentLastBlock(2, 11));
    EXPECT_EQ(play(127), (Sent{{25, 127}, {26, 127}, {27, 127}, {28, 127}, {29, 127}, {30, 127}}));
}

// Embedded as the SDK's editorhost embeds it; the range starts typed reach the processor, also
// the one still being typed when the embedder takes the focus away.
TEST_P(EditorInHost, inAnXEmbedHostADragAndTypedRangeStartsReachTheProcessor)
{
    ASSERT_NO_FATAL_FAILURE(createView());
    XEmbedHost embedder(*server);
    embedder.open(kParentX, kParentY, size.getWidth(), size.getHeight());
    parent = embedder.topLevel();
    ASSERT_NO_FATAL_FAILURE(attachTo(embedder.socket()));
    ASSERT_TRUE(embedder.embed()) << embedder.refusal();
    EXPECT_EQ(embedder.client(), window);
    EXPECT_EQ(play(0).size(), 9u);

    const auto fieldY = [](int i) { return 78 + 34 * i + 13; };
    ASSERT_NO_FATAL_FAILURE(openSettings());

    const size_t beforeTyping = handler.calls.size();
    click(104, fieldY(2));
    ASSERT_NO_FATAL_FAILURE(type(XKB_KEY_2));
    ASSERT_NO_FATAL_FAILURE(type(XKB_KEY_0));
    ASSERT_NO_FATAL_FAILURE(type(XKB_KEY_Return));
    // Range starts run 1..127: 20 is 19 / 126.
    EXPECT_EQ(editsOf(122, beforeTyping), "B P=0.1508 E");

    click(104, fieldY(3));
    ASSERT_NO_FATAL_FAILURE(type(XKB_KEY_4));
    ASSERT_NO_FATAL_FAILURE(type(XKB_KEY_0));
    embedder.send(XEmbedHost::kFocusOut);
    settle();
    EXPECT_EQ(editsOf(123, beforeTyping), "B P=0.3095 E") << "40, typed and not entered";
    embedder.send(XEmbedHost::kFocusIn);
    settle();

    // Back on the main page, A's 2 2/3' dragged from 0 to 2 plays the middle of 20..39 (of
    // 16..31 before); new starts send every drawbar again.
    click(445, 15);
    ASSERT_TRUE(pump([&] { return pixel(kColumn[0], thumbY(0, 8)) == 0xFFB347; }));
    drag(kColumn[4], thumbY(0, 0), thumbY(0, 2));
    EXPECT_EQ(play(0), (Sent{{22, 127},
                             {23, 127},
                             {24, 127},
                             {25, 0},
                             {26, 29},
                             {27, 0},
                             {28, 0},
                             {29, 0},
                             {30, 0}}));
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-xembed-" +
                                std::to_string(std::lround(zoom * 100)) + ".png");
}

// The library file in a folder of the user's own: a name typed on the X server's keyboard, the
// list scrolled by the wheel's buttons, and Capture's edits carried into the processor.
TEST_P(EditorInHost, aTypedNameSavesAManualToTheLibraryTheWheelScrollsAndCaptureReachesTheOrgan)
{
    mfk::test::UserFolder user;
    const std::filesystem::path library = user.productFolder() / "registrations.txt";
    std::string file;
    for (int i = 1; i <= 20; ++i)
        file += "00 8000 00" + std::to_string(i % 9) + " Mine " + std::to_string(i) + "\n";
    mfk::test::writeBytes(library, file);

    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_EQ(play(0).size(), 9u);
    click(445, 15);
    click(456, 26 + 4 + 22 + 11); // the second entry: "Registrations…"
    // The name field's box, under the list.
    ASSERT_TRUE(pump([&] { return pixel(120, 330) == 0x5A6068; })) << "the registrations page";

    // The wheel's buttons scroll the list and back.
    const auto topRows = [&] { return cell(20, 58, 300, 106); };
    const auto top = topRows();
    moveTo(200, 180);
    server->button(5, true);
    server->button(5, false);
    settle();
    ASSERT_TRUE(pump([&] { return topRows() != top; }, false)) << "scrolled down";
    server->button(4, true);
    server->button(4, false);
    settle();
    ASSERT_TRUE(pump([&] { return topRows() == top; }, false)) << "and up again";

    // Typed into the name field, saved from manual B (88 8888 888).
    click(124, 341);
    for (uint32_t keysym : {uint32_t(XKB_KEY_j), uint32_t(XKB_KEY_a), uint32_t(XKB_KEY_z),
                            uint32_t(XKB_KEY_z), uint32_t(XKB_KEY_space), uint32_t(XKB_KEY_2)})
        ASSERT_NO_FATAL_FAILURE(type(keysym));
    ASSERT_NO_FATAL_FAILURE(type(XKB_KEY_Return));
    click(399, 341);
    EXPECT_EQ(mfk::test::readBytes(library), file + "88 8888 888 jazz 2\n");
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-x11-registrations-" +
                                std::to_string(std::lround(zoom * 100)) + ".png");

    // The wheel halfway, then Capture → A: manual A takes 88 8444 444 as the host's edits,
    // which the processor plays from then on: at 0 nothing changes on the organ, and after B's
    // top the captured positions come back.
    play(64);
    loop.advance(33); // the page asks what the organ has
    const size_t before = handler.calls.size();
    click(84, 395);
    loop.advance(kButtonHoldMs);
    for (Vst::ParamID id = 103; id <= 108; ++id)
        EXPECT_EQ(editsOf(id, before), "B P=0.5 E") << id;
    EXPECT_EQ(editsOf(100, before), "");
    EXPECT_EQ(play(0), Sent{});
    EXPECT_EQ(play(127).size(), 6u);
    EXPECT_EQ(play(0), (Sent{{25, 55}, {26, 55}, {27, 55}, {28, 55}, {29, 55}, {30, 55}}));
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorInHost, ::testing::Values(1.0, 2.0),
                         [](const auto& info) { return info.param == 1.0 ? "at100" : "at200"; });
