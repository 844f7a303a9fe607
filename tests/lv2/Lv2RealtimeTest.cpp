// The LV2 plug-in's run allocates, frees and locks nothing, with MIDI in and out, control ports
// that change (drawbars, controller settings, settings that travel as edit messages) and the
// editor's Learn messages with the processor's answer. Only run itself is observed.
#include "formats/lv2/Lv2Ports.h"
#include "formats/lv2/Lv2Uris.h"
#include "lv2/LilvHost.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vxm::barvox::lv2test
{
namespace
{

using mfk::test::RealtimeCounts;
using mfk::test::RealtimeScope;

int portIndex(const std::string& symbol)
{
    for (size_t p = 0; p < lv2::kPorts.size(); ++p)
        if (symbol == lv2::kPorts[p].symbol)
            return static_cast<int>(p);
    throw std::invalid_argument(symbol);
}

uint32_t idOf(const std::string& symbol)
{
    return lv2::kPorts[static_cast<size_t>(portIndex(symbol))].id;
}

struct Step
{
    const char* name;
    std::function<void(Lv2Instance&)> prepare;
    std::vector<MidiAt> midi;
};

TEST(Lv2Realtime, RunTouchesNoHeapAndNoLock)
{
    LilvHost host(MFK_LV2_BUNDLE_DIR);
    std::unique_ptr<Lv2Instance> plugin = Lv2Instance::make(host, lv2::kPluginUri, 48000);
    ASSERT_TRUE(plugin);
    auto learn = [&](int32_t action)
    {
        const std::vector<uint8_t> atom = learnAtom(host.urids(), action);
        plugin->queueAtom(reinterpret_cast<const LV2_Atom*>(atom.data()));
    };
    std::vector<MidiAt> wheelAndNotes;
    for (uint32_t i = 0; i < 16; ++i)
        wheelAndNotes.push_back({i * 32, {0xB0, 1, static_cast<uint8_t>(i * 8)}});
    wheelAndNotes.push_back({40, {0x90, 60, 100}});
    wheelAndNotes.push_back({41, {0xB0, 23, 90}}); // a drawbar controller, caught
    wheelAndNotes.push_back({300, {0x80, 60, 0}});
    wheelAndNotes.push_back({301, {0xE1, 0, 64}});
    const Step steps[] = {
        {"wheel, notes and a caught drawbar", nullptr, wheelAndNotes},
        {"drawbars of both manuals", [](Lv2Instance& p) { p.set("a_4", 6), p.set("b_1", 2); },
         wheelAndNotes},
        {"first drawbar CC and a range start",
         [](Lv2Instance& p) { p.set("first_cc", 70), p.set("range_4", 50); }, wheelAndNotes},
        {"settings as edit messages",
         [](Lv2Instance& p)
         { p.set("morph_mode", 1), p.set("send_edits", 1), p.set("drawbar_values", 1); },
         wheelAndNotes},
        {"Learn started", [&](Lv2Instance&) { learn(1); }, {}},
        {"a controller learned and answered",
         [&](Lv2Instance&) { learn(2); },
         {{10, {0xB2, 11, 64}}, {20, {0xB2, 11, 90}}}},
        {"Learn cancelled", [&](Lv2Instance&) { learn(0); }, wheelAndNotes},
    };
    // Each step once to warm what a first call may make, then observed.
    for (int observed = 0; observed < 2; ++observed)
    {
        bool answered = false;
        for (const Step& step : steps)
        {
            if (step.prepare)
                step.prepare(*plugin);
            plugin->beginBlock(512, step.midi);
            RealtimeCounts counts;
            {
                RealtimeScope scope;
                plugin->runOnly(512);
                counts = scope.counts();
            }
            std::vector<MidiAt> out;
            plugin->endBlock(&out);
            answered = answered || !plugin->notified().empty();
            if (observed)
            {
                EXPECT_TRUE(counts.clean())
                    << step.name << ": " << counts.allocations << " allocations, "
                    << counts.deallocations << " frees, " << counts.locks << " locks";
            }
        }
        EXPECT_TRUE(answered) << "the learned controller never reached the notify port";
        // Back to the defaults, so that the observed round changes every port again.
        for (const char* symbol : {"a_4", "b_1", "first_cc", "range_4", "morph_mode", "send_edits",
                                   "drawbar_values", "morph_cc", "morph_channel"})
            plugin->set(symbol, lv2::kPorts[static_cast<size_t>(portIndex(symbol))].role ==
                                        lv2::PortRole::Setting
                                    ? static_cast<float>(findSettingRow(idOf(symbol))->defaultValue)
                                    : static_cast<float>(findParam(idOf(symbol))->defaultValue));
        plugin->set("morph_channel", 2); // the learned one was channel 3
        plugin->run(512, {}, nullptr);
        plugin->set("morph_channel", 1);
        plugin->run(512, {}, nullptr);
    }
}

} // namespace
} // namespace vxm::barvox::lv2test
