// The LV2 editor as an LV2 host runs it, against the X server: the UI module of the built
// bundle in the host's parent window, driven by idle calls, its port writes and atoms handed to
// the DSP module (through lilv) and the DSP's control outputs and notifications handed back by
// port_event. A drag reaches the drawbar's port, Learn round-trips into the setting ports, an
// editor closed while Learn listens cancels it, and the host's scale factor sizes the editor.
#include "formats/lv2/Lv2Ports.h"
#include "formats/lv2/Lv2Uris.h"
#include "lv2/LilvHost.h"
#include "tests/x11/Pointer.h"
#include "tests/x11/XServer.h"

#include <lv2/atom/util.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vxm::barvox::lv2test
{
namespace
{

using mfk::test::InputLock;
using mfk::test::XServer;

constexpr int kParentX = 348, kParentY = 104;
// Layout in base units, as the editor's own end-to-end test reads it.
constexpr double kColumn[9] = {103, 143, 183, 231, 271, 311, 359, 399, 439};
constexpr double kManualTop = 74, kTrackInset = 11 + 1 + 18, kTrack = 176 - 2 * kTrackInset;
constexpr double kLearnX = 391, kLearnY = 339;

double thumbY(int position)
{
    return kManualTop + kTrackInset + position / 8.0 * kTrack;
}

class Lv2UiInHost : public ::testing::Test
{
protected:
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
        input = std::make_unique<InputLock>();
        dsp = Lv2Instance::make(lilv, lv2::kPluginUri, 48000);
        ASSERT_TRUE(dsp);
        const std::string path = std::string(MFK_LV2_BUNDLE_DIR) + "/vxm_barvox_ui.so";
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_TRUE(library) << dlerror();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_TRUE(entry);
        descriptor = entry(0);
        ASSERT_TRUE(descriptor);
        EXPECT_STREQ(descriptor->URI, lv2::kUiUri);
        idle = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_TRUE(idle);
    }

    void TearDown() override
    {
        close();
        if (server && parent)
        {
            server->destroy(parent);
            server->sync();
        }
        if (library)
            dlclose(library);
        input.reset();
    }

    void open(float scaleFactor = 1.0f)
    {
        ASSERT_TRUE(server && server->ok());
        parent = server->createParent(kParentX, kParentY, 932, 916);
        zoom = scaleFactor;
        resizeFeature = {this, [](LV2UI_Feature_Handle h, int w, int hgt)
                         {
                             static_cast<Lv2UiInHost*>(h)->sizes.emplace_back(w, hgt);
                             return 0;
                         }};
        const LV2_URID floatType = lilv.urids().map(LV2_ATOM__Float);
        const LV2_Options_Option options[] = {{LV2_OPTIONS_INSTANCE, 0,
                                               lilv.urids().map(LV2_UI__scaleFactor), sizeof(float),
                                               floatType, &scaleFactor},
                                              {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        const LV2_Feature map{LV2_URID__map, lilv.urids().mapFeature()};
        const LV2_Feature parentFeature{LV2_UI__parent,
                                        reinterpret_cast<void*>(static_cast<uintptr_t>(parent))};
        const LV2_Feature resize{LV2_UI__resize, &resizeFeature};
        const LV2_Feature optionsFeature{LV2_OPTIONS__options,
                                         const_cast<LV2_Options_Option*>(options)};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        const LV2_Feature* features[] = {&map,         &parentFeature, &resize, &optionsFeature,
                                         &idleFeature, nullptr};
        ui = descriptor->instantiate(descriptor, lv2::kPluginUri, MFK_LV2_BUNDLE_DIR, &write, this,
                                     &widget, features);
        ASSERT_TRUE(ui);
        const auto children = server->children(parent);
        ASSERT_EQ(children.size(), 1u);
        window = children.front();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(widget), window)
            << "the widget is the editor's window";
        // The host tells the editor every port's value first.
        for (size_t p = 0; p < lv2::kPorts.size(); ++p)
            if (lv2::kPorts[p].role >= lv2::PortRole::Param)
                forward(static_cast<uint32_t>(p));
        ASSERT_TRUE(pump([&] { return pixel(kColumn[0], thumbY(8)) == 0xFFB347; }))
            << "the editor paints";
    }

    void close()
    {
        if (ui)
            descriptor->cleanup(ui);
        ui = nullptr;
    }

    static void write(LV2UI_Controller self, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer)
    {
        auto* me = static_cast<Lv2UiInHost*>(const_cast<void*>(self));
        if (format == 0 && size == sizeof(float))
            me->dsp->set(lv2::kPorts[port].symbol, *static_cast<const float*>(buffer));
        else if (format == me->lilv.urids().map(LV2_ATOM__eventTransfer) &&
                 port == lv2::kMidiInPort)
        {
            const auto* atom = static_cast<const LV2_Atom*>(buffer);
            me->atoms.push_back(static_cast<int>(learnActionOf(me->lilv.urids(), atom)));
            me->dsp->queueAtom(atom);
        }
    }

    void forward(uint32_t port)
    {
        const float value = dsp->get(lv2::kPorts[port].symbol);
        descriptor->port_event(ui, port, sizeof(float), 0, &value);
        shown[port] = value;
    }

    // One host cycle: a DSP block with the MIDI given, the outputs and changed ports to the
    // editor, an idle call.
    void cycle(const std::vector<MidiAt>& midi = {})
    {
        dsp->run(512, midi, nullptr);
        for (const std::vector<uint8_t>& atom : dsp->notified())
            descriptor->port_event(ui, lv2::kNotifyPort, static_cast<uint32_t>(atom.size()),
                                   lilv.urids().map(LV2_ATOM__eventTransfer), atom.data());
        for (size_t p = 0; p < lv2::kPorts.size(); ++p)
            if (lv2::kPorts[p].role >= lv2::PortRole::Param &&
                shown[p] != dsp->get(lv2::kPorts[p].symbol))
                forward(static_cast<uint32_t>(p));
        idle->idle(ui);
        server->sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    bool pump(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return done();
            cycle();
        }
        return true;
    }
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            cycle();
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
    void drag(double x, double fromY, double toY)
    {
        mfk::test::pointerDrag(place(), x, fromY, toY);
    }

    static std::unique_ptr<XServer> server;
    std::unique_ptr<InputLock> input;
    LilvHost lilv{MFK_LV2_BUNDLE_DIR};
    std::unique_ptr<Lv2Instance> dsp;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    LV2UI_Resize resizeFeature{};
    xcb_window_t parent = 0, window = 0;
    double zoom = 1;
    std::vector<std::pair<int, int>> sizes;
    std::vector<int> atoms; // Learn actions the editor sent, -1 for other atoms
    std::array<float, lv2::kPorts.size()> shown{};
};

std::unique_ptr<XServer> Lv2UiInHost::server;

TEST_F(Lv2UiInHost, aDragReachesTheDrawbarsPortAndTheInRowFollowsTheOutputs)
{
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(sizes.back(), std::make_pair(466, 458));
    drag(kColumn[3], thumbY(0), thumbY(5));
    EXPECT_EQ(dsp->get("a_4"), 5.f) << "A 4' dragged from 0 to 5";

    // A drawbar controller at the DSP's input: caught, on the output port, drawn in the row.
    const auto inCell = [&] { return server->pixels(window, 103 - 18, 40, 36, 20); };
    const auto before = inCell();
    cycle({{0, {0xB0, 22, 127}}});
    EXPECT_EQ(dsp->get("in_16"), 8.f);
    ASSERT_TRUE(pump([&] { return inCell() != before; })) << "the In row shows what was caught";
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-lv2-main-100.png");
}

TEST_F(Lv2UiInHost, learnedControllerReachesTheSettingPortsAndClosingCancelsLearn)
{
    ASSERT_NO_FATAL_FAILURE(open());
    click(445, 15);
    click(456, 26 + 4 + 11); // "Settings…"
    // The main page asked what the organ has while it was shown.
    atoms.clear();
    click(kLearnX, kLearnY);
    ASSERT_FALSE(atoms.empty());
    EXPECT_EQ(atoms.front(), 1) << "Learn started";
    // Controller 11 on MIDI channel 3 arrives at the DSP, which learns it; the editor hears of
    // it and writes the setting ports, which the host stores.
    cycle({{10, {0xB2, 11, 64}}});
    ASSERT_TRUE(pump([&] { return dsp->get("morph_cc") == 11.f; }));
    EXPECT_EQ(dsp->get("morph_channel"), 3.f);
    settle();
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-lv2-learned-100.png");

    atoms.clear();
    click(kLearnX, kLearnY);
    ASSERT_NE(std::find(atoms.begin(), atoms.end(), 1), atoms.end()) << "listening again";
    atoms.clear();
    close();
    ASSERT_FALSE(atoms.empty());
    EXPECT_EQ(atoms.back(), 0) << "closing the editor cancels Learn";
    // The cancel reached the DSP: controller 7 on channel 2 is not learned but passes.
    std::vector<MidiAt> out;
    dsp->run(512, {{0, {0xB1, 7, 100}}}, &out);
    dsp->run(512, {}, nullptr);
    EXPECT_EQ(out, (std::vector<MidiAt>{{0, {0xB1, 7, 100}}}));
}

TEST_F(Lv2UiInHost, theHostsScaleFactorSizesTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(open(2.0f));
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), std::make_pair(932, 916));
    int width = 0, height = 0;
    ASSERT_TRUE(server->geometry(window, width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(932, 916));
    server->savePng(parent, std::string(MFK_TEST_IMAGE_DIR) + "/barvox-lv2-main-200.png");
}

} // namespace
} // namespace vxm::barvox::lv2test
