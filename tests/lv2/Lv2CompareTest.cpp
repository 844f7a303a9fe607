// The LV2 plug-in against the VST 3 bundle on the same input, through lilv on one side and the
// render tool's host on the other: the same MIDI out, event for event at the same frame, and the
// same "In" positions after every block; and a session saved and reopened.
#include "MidiSong.h"
#include "TempoMap.h"
#include "formats/lv2/Lv2Ports.h"
#include "formats/lv2/Lv2Uris.h"
#include "lv2/LilvHost.h"
#include "lv2/Vst3Reference.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace vxm::barvox::lv2test
{
namespace
{

using lv2::kPorts;
using lv2::PortRole;

constexpr double kRate = 48000;
constexpr uint32_t kBlock = Vst3Reference::kBlock;

struct Block
{
    std::vector<std::pair<const char*, int>> ports; // symbol, plain value
    std::vector<MidiAt> midi;
    int transport = -1; // from this block on: 1 rolling, 0 stopped, -1 as before
};
using Stream = std::vector<Block>;

struct Outcome
{
    std::vector<std::vector<MidiAt>> midi; // per block
    std::vector<std::array<int, 9>> in;    // per block
    size_t events = 0;
};

const lv2::PortRow& row(const char* symbol)
{
    for (const lv2::PortRow& p : kPorts)
        if (std::string(p.symbol) == symbol)
            return p;
    throw std::invalid_argument(symbol);
}

Outcome runVst3(Vst3Reference& plugin, const Stream& stream)
{
    Outcome o;
    for (const Block& b : stream)
    {
        for (const auto& [symbol, value] : b.ports)
        {
            const lv2::PortRow& p = row(symbol);
            if (p.role == PortRole::Setting)
                plugin.setSetting(p.id, value);
            else
                plugin.setParam(p.id, value);
        }
        if (b.transport >= 0)
            plugin.setPlaying(b.transport == 1);
        o.midi.emplace_back();
        plugin.run(kBlock, b.midi, o.midi.back());
        o.events += o.midi.back().size();
        o.in.push_back(plugin.inPositions());
    }
    return o;
}

Outcome runLv2(Lv2Instance& plugin, const Stream& stream)
{
    Outcome o;
    for (const Block& b : stream)
    {
        for (const auto& [symbol, value] : b.ports)
            plugin.set(symbol, static_cast<float>(value));
        if (b.transport >= 0)
        {
            const std::vector<uint8_t> atom = positionAtom(plugin.urids(), b.transport ? 1.f : 0.f);
            plugin.queueAtom(reinterpret_cast<const LV2_Atom*>(atom.data()));
        }
        o.midi.emplace_back();
        plugin.run(kBlock, b.midi, &o.midi.back());
        o.events += o.midi.back().size();
        std::array<int, 9> in{};
        for (int i = 0; i < kDrawbars; ++i)
            in[static_cast<size_t>(i)] = static_cast<int>(
                plugin.get(kPorts[static_cast<size_t>(lv2::portOf(kParamIn + i))].symbol));
        o.in.push_back(in);
    }
    return o;
}

void expectSame(const Outcome& lv2, const Outcome& vst3)
{
    ASSERT_EQ(lv2.midi.size(), vst3.midi.size());
    for (size_t b = 0; b < lv2.midi.size(); ++b)
    {
        ASSERT_EQ(lv2.midi[b], vst3.midi[b]) << "block " << b;
        ASSERT_EQ(lv2.in[b], vst3.in[b]) << "block " << b;
    }
}

// The demo MIDI file the render tool plays, cut into blocks at the rate.
Stream demoStream()
{
    render::MidiSong song;
    std::string error;
    if (!render::readMidiSong(BARVOX_DEMO_MIDI, song, error))
        throw std::runtime_error(error);
    const render::TempoMap tempo(song.pulsesPerQuarter, static_cast<int64_t>(kRate), song.tempo);
    Stream stream;
    for (const render::ChannelMessage& m : song.messages)
    {
        const int64_t sample = tempo.sampleAt(m.pulse);
        const auto block = static_cast<size_t>(sample / kBlock);
        if (stream.size() <= block)
            stream.resize(block + 1);
        stream[block].midi.push_back({static_cast<uint32_t>(sample % kBlock),
                                      std::vector<uint8_t>(m.bytes, m.bytes + m.size())});
    }
    stream.resize(stream.size() + 4);
    return stream;
}

// Registration changes on random drawbars of both manuals, wheel (or morph controller) moves on
// random frames, notes, other controllers, and drawbar controllers to catch.
Stream randomStream(uint32_t seed, size_t blocks, int morphCc, int morphStatus, int firstCc)
{
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Stream stream(blocks);
    for (Block& b : stream)
    {
        if (pick(0, 3) == 0)
            for (int n = pick(1, 4); n > 0; --n)
                b.ports.emplace_back(kPorts[static_cast<size_t>(3 + pick(0, 17))].symbol,
                                     pick(0, 8));
        std::vector<MidiAt> midi;
        for (int n = pick(0, 12); n > 0; --n)
        {
            const auto frame = static_cast<uint32_t>(pick(0, kBlock - 1));
            const auto value = static_cast<uint8_t>(pick(0, 127));
            switch (pick(0, 9))
            {
            case 0:
                midi.push_back({frame, {0x90, static_cast<uint8_t>(pick(36, 96)), 100}});
                break;
            case 1:
                midi.push_back({frame, {0x80, static_cast<uint8_t>(pick(36, 96)), 0}});
                break;
            case 2:
                midi.push_back({frame, {0xB0, static_cast<uint8_t>(firstCc + pick(0, 8)), value}});
                break;
            case 3:
                midi.push_back({frame, {0xB1, 7, value}});
                break;
            case 4:
                midi.push_back({frame, {0xE0, 0, value}});
                break;
            default:
                midi.push_back(
                    {frame,
                     {static_cast<uint8_t>(morphStatus), static_cast<uint8_t>(morphCc), value}});
                break;
            }
        }
        std::stable_sort(midi.begin(), midi.end(),
                         [](const MidiAt& a, const MidiAt& b) { return a.frame < b.frame; });
        b.midi = std::move(midi);
    }
    return stream;
}

class Lv2Compare : public ::testing::Test
{
protected:
    LilvHost host{MFK_LV2_BUNDLE_DIR};
    std::unique_ptr<Lv2Instance> lv2 = Lv2Instance::make(host, lv2::kPluginUri, kRate);
    Vst3Reference vst3{kRate};

    void SetUp() override { ASSERT_TRUE(lv2) << "the LV2 plug-in did not instantiate"; }

    // Both plug-ins through the stream; the VST 3 sends at least minEvents.
    void expectSameOn(const Stream& stream, size_t minEvents)
    {
        const Outcome a = runLv2(*lv2, stream);
        const Outcome b = runVst3(vst3, stream);
        EXPECT_GT(b.events, minEvents);
        expectSame(a, b);
    }
};

TEST_F(Lv2Compare, TheDemoGivesTheVst3sMidiOut)
{
    expectSameOn(demoStream(), 100);
}

TEST_F(Lv2Compare, RandomRegistrationsAndWheelGiveTheVst3sMidiOut)
{
    expectSameOn(randomStream(7, 600, 1, 0xB0, 22), 1000);
}

TEST_F(Lv2Compare, SettingsGiveTheVst3sMidiOut)
{
    Stream stream = randomStream(11, 600, 11, 0xB1, 70);
    stream.front().ports.insert(stream.front().ports.begin(), {{"first_cc", 70},
                                                               {"range_1", 8},
                                                               {"range_5", 70},
                                                               {"morph_cc", 11},
                                                               {"morph_channel", 2},
                                                               {"morph_mode", 1},
                                                               {"send_edits", 1},
                                                               {"drawbar_values", 1},
                                                               {"input_values", 2},
                                                               {"caught", 1}});
    // Settings that change again on the way.
    stream[300].ports.push_back({"morph_mode", 0});
    stream[400].ports.push_back({"drawbar_values", 0});
    stream[450].ports.push_back({"first_cc", 22});
    expectSameOn(stream, 1000);
}

// With "Send edits at once", playback from a stop sends the registration again: the VST 3 hears of
// the transport in its process context, the LV2 in the host's time positions.
TEST_F(Lv2Compare, TransportStartsGiveTheVst3sMidiOut)
{
    Stream stream = randomStream(13, 300, 1, 0xB0, 22);
    stream.front().ports.insert(stream.front().ports.begin(), {{"send_edits", 1}});
    for (size_t b : {10, 60, 110, 200})
        stream[b].transport = 1;
    for (size_t b : {40, 90, 150})
        stream[b].transport = 0;
    expectSameOn(stream, 500);
}

// A host saves the session (port values and state) mid-way and reopens it into a new instance;
// the VST 3 does the same with its state. Both reopened go on alike, and unlike a new instance.
TEST_F(Lv2Compare, ASessionSavedAndReopenedGivesTheSameMidiOut)
{
    Stream first = randomStream(3, 200, 11, 0xB0, 22);
    first.front().ports.insert(first.front().ports.begin(),
                               {{"morph_cc", 11}, {"send_edits", 1}, {"range_3", 40}});
    const Stream second = randomStream(5, 200, 11, 0xB0, 22);
    runLv2(*lv2, first);
    runVst3(vst3, first);
    const std::string session = lv2->saveState();
    const std::vector<uint8_t> state = vst3.saveState();

    std::unique_ptr<Lv2Instance> reopened = Lv2Instance::make(host, lv2::kPluginUri, kRate);
    ASSERT_TRUE(reopened->restoreState(session));
    Vst3Reference vst3Reopened(kRate);
    vst3Reopened.loadState(state);
    const Outcome a = runLv2(*reopened, second);
    const Outcome b = runVst3(vst3Reopened, second);
    EXPECT_GT(b.events, 300u);
    expectSame(a, b);

    std::unique_ptr<Lv2Instance> fresh = Lv2Instance::make(host, lv2::kPluginUri, kRate);
    EXPECT_NE(runLv2(*fresh, second).midi, a.midi);
}

} // namespace
} // namespace vxm::barvox::lv2test
