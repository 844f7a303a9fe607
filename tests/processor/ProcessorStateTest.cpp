// The stored state through IComponent: what getState writes, what setState applies or refuses,
// and that restored values reach the engine in the next block.
#include "framework/core/ProcessorState.h"
#include "ProcessorHarness.h"
#include "product/BarvoxIds.h"
#include "product/BarvoxSettings.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;
using namespace vxm::barvox;

namespace
{

// Writes the component's state into a memory stream and copies the bytes out, since the stream and
// its buffer are gone when the function returns. A getState that fails is reported, but the test
// goes on with whatever was written.
std::vector<char> stateBytes(IComponent* c)
{
    MemoryStream stream;
    EXPECT_EQ(c->getState(&stream), kResultOk);
    const auto size = static_cast<size_t>(stream.getSize());
    std::vector<char> bytes(size);
    std::memcpy(bytes.data(), stream.getData(), size);
    return bytes;
}

// A state stream built by hand: code, version, announced count, then the entries.
std::vector<char> handState(uint32 code, uint32 version, uint32 announced,
                            const std::vector<StateEntry>& entries)
{
    // The announced count is taken as given and not compared with entries.size(), so a test can
    // announce three entries and supply two.
    std::vector<char> bytes;
    auto put = [&](const void* p, size_t n)
    {
        const char* c = static_cast<const char*>(p);
        bytes.insert(bytes.end(), c, c + n);
    };
    put(&code, 4);
    put(&version, 4);
    put(&announced, 4);
    for (const StateEntry& e : entries)
    {
        // Id and value go in one after the other, 12 bytes per entry, so that padding inside
        // StateEntry cannot get into the stream. With the 12-byte header, two entries make 36
        // bytes.
        put(&e.id, 4);
        put(&e.value, 8);
    }
    return bytes;
}

// Takes the bytes by value because the stream works directly on the buffer it is given and wants
// it writable. The copy lives until setState has returned, and the caller's bytes stay as they
// were for later comparisons.
tresult setStateBytes(IComponent* c, std::vector<char> bytes)
{
    MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
    return c->setState(&stream);
}

// A processor of the release before the settings: the same parameters, no settings.
class ReleaseProcessor : public PluginBase<ReleaseProcessor>
{
public:
    ReleaseProcessor() noexcept : PluginBase(kControllerUid)
    {
        // Only the parameter table is registered, so entries with setting ids are unknown to this
        // processor and must be skipped when it loads a newer state.
        registerParams(kParams.data(), kParams.size());
    }
};

// The wheel at zero: what the engine now sends for manual A.
std::vector<OutEvent> wheelZero(BarvoxHarness& h)
{
    // Holds the wheel, controller 1 on channel 0, at zero from the first sample. The processor
    // sends only what it has not sent yet, so a second call in a row returns nothing unless
    // something has reset it in between. The tests below use this to tell an applied state from an
    // ignored one.
    h.block.inParams.add(thru(1, 0), 0, 0.0);
    h.run();
    return h.outputs();
}

} // namespace

TEST(ProcessorState, getStateWritesTheTwentySevenInputValuesInTableOrder)
{
    BarvoxHarness h(newBarvox());
    const std::vector<char> bytes = stateBytes(h.component);
    ASSERT_EQ(bytes.size(), 336u);
    EXPECT_EQ(std::string(bytes.data(), 4), "SKFM");
    uint32 header[3];
    std::memcpy(header, bytes.data(), 12);
    EXPECT_EQ(header[1], 1u);
    EXPECT_EQ(header[2], 27u);
    // Manual A 8, 8, 8, 0 ..., manual B all 8, first CC 22 of 0..127, starts 1, 16 ... 112 of
    // 1..127.
    const std::pair<uint32, double> expected[27] = {
        {100, 1.0},        {101, 1.0},        {102, 1.0},         {103, 0.0},
        {104, 0.0},        {105, 0.0},        {106, 0.0},         {107, 0.0},
        {108, 0.0},        {110, 1.0},        {111, 1.0},         {112, 1.0},
        {113, 1.0},        {114, 1.0},        {115, 1.0},         {116, 1.0},
        {117, 1.0},        {118, 1.0},        {120, 22.0 / 127},  {121, 0.0},
        {122, 15.0 / 126}, {123, 31.0 / 126}, {124, 47.0 / 126},  {125, 63.0 / 126},
        {126, 79.0 / 126}, {127, 95.0 / 126}, {128, 111.0 / 126},
    };
    for (size_t k = 0; k < 27; ++k)
    {
        uint32 id;
        double value;
        std::memcpy(&id, bytes.data() + 12 + 12 * k, 4);
        std::memcpy(&value, bytes.data() + 16 + 12 * k, 8);
        EXPECT_EQ(id, expected[k].first) << "entry " << k;
        EXPECT_DOUBLE_EQ(value, expected[k].second) << id;
    }
}

TEST(ProcessorState, roundTripRestoresEveryValueAndTheNextBlockUsesThem)
{
    BarvoxHarness source(newBarvox());
    source.block.inParams.add(kParamDrawbarA + 0, 0, norm(kParamDrawbarA, 2));
    source.block.inParams.add(kParamDrawbarA + 8, 0, norm(kParamDrawbarA, 8));
    source.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, 40));
    source.block.inParams.add(kParamRangeStart + 1, 0, norm(kParamRangeStart, 20));
    // The new values arrive as parameter changes, which the processor sees only in process(), so
    // this block has to run before the state is read.
    source.run();
    const std::vector<char> saved = stateBytes(source.component);

    BarvoxHarness target(newBarvox());
    wheelZero(target); // everything sent once: only a reset sends it again
    ASSERT_EQ(setStateBytes(target.component, saved), kResultOk);
    // No block has run since setState, yet getState must already return the restored values. A
    // host may save again before it processes audio.
    EXPECT_EQ(stateBytes(target.component), saved);
    // Re-delivered before the block's wheel: new first controller, new thresholds, all nine.
    const std::vector<OutEvent> expected = {cc(0, 0, 40, 25), cc(0, 0, 41, 127), cc(0, 0, 42, 127),
                                            cc(0, 0, 43, 0),  cc(0, 0, 44, 0),   cc(0, 0, 45, 0),
                                            cc(0, 0, 46, 0),  cc(0, 0, 47, 0),   cc(0, 0, 48, 127)};
    // The wheel was at zero before and is at zero now, so it causes no output itself. The nine
    // events can only come from the reset, and controllers 40 to 48 instead of the default 22 to
    // 30 show that the restored first controller is in use.
    EXPECT_EQ(wheelZero(target), expected);
}

// A stream is checked to its end before any of it is applied. Applying entries as they are read
// would leave half a state behind when the stream turns out to be broken.
TEST(ProcessorState, damagedStreamsAreRefusedWholeAndChangeNothing)
{
    // Both entries are valid in themselves, and 101 is not zero by default, so a refused stream
    // that was applied in part would show in the comparison of the state bytes.
    const StateEntry a0{100, 0.0};
    const StateEntry a1{101, 0.0};
    std::vector<char> cut = handState(kStateCode, 1, 2, {a0, a1});
    // Two entries end at byte 36. Taking three off leaves 33, so the stream stops inside the
    // second value, after its id was read completely.
    cut.resize(cut.size() - 3);
    const struct
    {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"announces three, holds two", handState(kStateCode, 1, 3, {a0, a1})},
        {"other tag", handState(0x4B464D53, 1, 2, {a0, a1})},
        {"cut inside a value", cut},
        {"header only half there", std::vector<char>(6, 'S')},
        {"empty", {}},
        {"claims four billion entries", handState(kStateCode, 1, 0xFFFFFFFF, {a0, a1})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarvoxHarness h(newBarvox());
        // Sends the nine values once. Without this the last check would see the first delivery and
        // could not tell it from a reset.
        wheelZero(h);
        const std::vector<char> before = stateBytes(h.component);
        EXPECT_EQ(setStateBytes(h.component, c.bytes), kResultFalse);
        EXPECT_EQ(stateBytes(h.component), before);
        EXPECT_TRUE(wheelZero(h).empty()) << "no re-delivery, so no reset";
    }
}

TEST(ProcessorState, failingOrMissingStreamsAreRefused)
{
    BarvoxHarness h(newBarvox());
    const std::vector<char> good = stateBytes(h.component);
    // The limits stand at the edges of the layout: nothing at all, one byte short of the header,
    // the header alone, the middle of the first value (12 + 4 + 4), and one byte short of the full
    // 336. Each must fail in both stream modes, for reading as well as for writing.
    for (int64 limit : {0, 11, 12, 20, 335})
        for (auto mode : {host::FailingStream::Mode::Fail, host::FailingStream::Mode::Short})
        {
            SCOPED_TRACE(limit);
            IPtr<host::FailingStream> in = owned(new host::FailingStream(good, limit, mode));
            EXPECT_EQ(h.component->setState(in), kResultFalse);
            IPtr<host::FailingStream> out = owned(new host::FailingStream(limit, mode));
            EXPECT_EQ(h.component->getState(out), kResultFalse);
        }
    EXPECT_EQ(h.component->setState(nullptr), kResultFalse);
    EXPECT_EQ(h.component->getState(nullptr), kResultFalse);
}

// A bad entry costs only itself. The two good ones come last in the list, so they apply only if
// the reader carries on past the five before them.
TEST(ProcessorState, entriesForOtherIdsOrOutOfRangeValuesAreIgnoredOneByOne)
{
    BarvoxHarness h(newBarvox());
    wheelZero(h);
    // NaN compares false with everything, so a range check that only asks for "below 0 or above 1"
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(setStateBytes(h.component, handState(kStateCode, 7, 7,
                                                   {{130, 0.5},
                                                    {999, 0.5},
                                                    {101, 1.5},
                                                    {102, -0.1},
                                                    {103, nan},
                                                    {100, 0.0},
                                                    {104, 1.0}})),
              kResultOk);
    // Version 7 reads like version 1; only 100 -> 0 and 104 -> 8 applied.
    const std::vector<OutEvent> expected = {cc(0, 0, 22, 0), cc(0, 0, 23, 127), cc(0, 0, 24, 127),
                                            cc(0, 0, 25, 0), cc(0, 0, 26, 127), cc(0, 0, 27, 0),
                                            cc(0, 0, 28, 0), cc(0, 0, 29, 0),   cc(0, 0, 30, 0)};
    // 101 and 102 keep their default and send 127 on controllers 23 and 24. 104 at normalized 1.0
    // is drawbar value 8 and sends 127 on 26.
    EXPECT_EQ(wheelZero(h), expected);
}

TEST(ProcessorState, stateWithNoEntriesIsValidAndChangesNothing)
{
    BarvoxHarness h(newBarvox());
    wheelZero(h);
    const std::vector<char> before = stateBytes(h.component);
    // A header that announces zero entries is a complete stream, so the answer is kResultOk and
    // not a refusal. The same holds for a stream whose single entry has an unknown id, but neither
    // may cause a reset.
    EXPECT_EQ(setStateBytes(h.component, handState(kStateCode, 1, 0, {})), kResultOk);
    EXPECT_EQ(setStateBytes(h.component, handState(kStateCode, 1, 1, {{999, 0.5}})), kResultOk);
    EXPECT_EQ(stateBytes(h.component), before);
    EXPECT_TRUE(wheelZero(h).empty()) << "nothing applied, nothing re-delivered";
}

TEST(ProcessorState, onlyTheFirst128Of200EntriesAreConsidered)
{
    BarvoxHarness h(newBarvox());
    // The filler id is unknown and ignored, yet each filler still uses up one of the 128 places:
    // the limit counts entries read, not entries applied.
    std::vector<StateEntry> entries(200, StateEntry{999, 0.5});
    entries[10] = {100, 0.0};  // applied
    entries[127] = {101, 0.0}; // the last one considered
    entries[128] = {102, 0.0}; // read and dropped
    entries[199] = {103, 1.0};
    ASSERT_EQ(setStateBytes(h.component, handState(kStateCode, 1, 200, entries)), kResultOk);
    const std::vector<OutEvent> expected = {cc(0, 0, 22, 0), cc(0, 0, 23, 0), cc(0, 0, 24, 127),
                                            cc(0, 0, 25, 0), cc(0, 0, 26, 0), cc(0, 0, 27, 0),
                                            cc(0, 0, 28, 0), cc(0, 0, 29, 0), cc(0, 0, 30, 0)};
    // Controller 24 still sends 127 because the zero for 102 at index 128 came too late, and 25
    // stays at 0 although index 199 asked for the maximum.
    EXPECT_EQ(wheelZero(h), expected);
}

// With room for two, the third entry is read but not stored. count reports what was stored, not
// what the header announced, so a caller can loop over out without passing its end.
TEST(ProcessorState, readerStoresUpToCapacityAndStillChecksTheWholeStream)
{
    std::vector<char> bytes = handState(kStateCode, 3, 3, {{1, 0.1}, {2, 0.2}, {3, 0.3}});
    MemoryStream stream(bytes.data(), static_cast<TSize>(bytes.size()));
    StateEntry out[2];
    StateReadResult r = readState(&stream, out, 2);
    EXPECT_TRUE(r.valid);
    EXPECT_EQ(r.version, 3u);
    EXPECT_EQ(r.count, 2u);
    EXPECT_EQ(out[1].id, 2u);
    EXPECT_FALSE(readState(&stream, nullptr, 2).valid);
    // A null entry pointer together with a count of one is refused instead of being read.
    EXPECT_EQ(writeState(&stream, 1, nullptr, 1), kResultFalse);
}

TEST(ProcessorState, settingsAwayFromTheirDefaultFollowTheParametersAndOnlyThey)
{
    BarvoxHarness fresh(newBarvox());
    const std::vector<char> defaults = stateBytes(fresh.component);
    BarvoxHarness h(newBarvox());
    // Settings arrive by message and need no block: the state read below already holds them. 11.0
    // / 127 is controller 11 and 2.0 / 15 is channel 2, counted from zero.
    ASSERT_EQ(h.sendEdit(kSettingMorphCc, 11.0 / 127), kResultOk);
    ASSERT_EQ(h.sendEdit(kSettingMorphChannel, 2.0 / 15), kResultOk);
    ASSERT_EQ(h.sendEdit(kSettingSendEdits, 0.0), kResultOk); // its default: not written
    ASSERT_EQ(h.sendEdit(kSettingDrawbarValues, 1.0), kResultOk);
    const std::vector<char> bytes = stateBytes(h.component);
    ASSERT_EQ(bytes.size(), 336u + 3 * 12);
    // The comparison starts after the header because the announced count differs, 30 against 27.
    EXPECT_TRUE(std::equal(defaults.begin() + 12, defaults.end(), bytes.begin() + 12))
        << "the 27 entries come first, unchanged";
    const std::vector<StateEntry> entries = savedEntries(h.component);
    ASSERT_EQ(entries.size(), 30u);
    EXPECT_EQ(entries[27].id, kSettingMorphCc);
    EXPECT_DOUBLE_EQ(entries[27].value, 11.0 / 127);
    EXPECT_EQ(entries[28].id, kSettingMorphChannel);
    EXPECT_DOUBLE_EQ(entries[28].value, 2.0 / 15);
    EXPECT_EQ(entries[29].id, kSettingDrawbarValues);
    EXPECT_DOUBLE_EQ(entries[29].value, 1.0);

    // A setting is written only while it differs from its default, so putting the three back must
    // make the state byte for byte what it was, count included.
    for (auto [id, value] :
         {std::pair{kSettingMorphCc, 1.0 / 127}, std::pair{kSettingMorphChannel, 0.0},
          std::pair{kSettingDrawbarValues, 0.0}})
        ASSERT_EQ(h.sendEdit(id, value), kResultOk);
    EXPECT_EQ(stateBytes(h.component), defaults) << "back at the defaults: the old 336 bytes";
}

TEST(ProcessorState, statesWithAndWithoutSettingsLoadInBothReleases)
{
    BarvoxHarness fresh(newBarvox());
    const std::vector<char> oldState = stateBytes(fresh.component);
    BarvoxHarness source(newBarvox());
    source.block.inParams.add(kParamDrawbarA + 4, 0, norm(kParamDrawbarA, 6));
    source.run();
    ASSERT_EQ(source.sendEdit(kSettingMorphCc, 11.0 / 127), kResultOk);
    ASSERT_EQ(source.sendEdit(kSettingMorphMode, 1.0), kResultOk);
    const std::vector<char> newState = stateBytes(source.component);
    ASSERT_EQ(newState.size(), 336u + 2 * 12);

    // This release restores a state with settings, and gives an old one the defaults.
    BarvoxHarness h(newBarvox());
    ASSERT_EQ(setStateBytes(h.component, newState), kResultOk);
    EXPECT_EQ(stateBytes(h.component), newState);
    // An old state carries no setting entries, and absence means default. Without that rule,
    // controller 11 from the state loaded just before would stay in force.
    ASSERT_EQ(setStateBytes(h.component, oldState), kResultOk);
    EXPECT_EQ(stateBytes(h.component), oldState);

    // The release before skips the settings and keeps the 27.
    Harness<ReleaseProcessor> release(new ReleaseProcessor);
    ASSERT_EQ(setStateBytes(release.component, newState), kResultOk);
    std::vector<char> expected(newState.begin(), newState.begin() + 336);
    // The announced count is at bytes 8 to 11, lowest byte first. The new state announces 27 + 2 =
    // 29, and the older release writes back only its own 27.
    expected[8] = 27;
    EXPECT_EQ(stateBytes(release.component), expected);
}

TEST(ProcessorState, settingEntriesOutOfRangeCountAsAbsentAndAnEmptyStateKeepsTheSettings)
{
    BarvoxHarness h(newBarvox());
    ASSERT_EQ(h.sendEdit(kSettingMorphCc, 11.0 / 127), kResultOk);
    const std::vector<char> edited = stateBytes(h.component);
    EXPECT_EQ(setStateBytes(h.component, handState(kStateCode, 1, 0, {})), kResultOk);
    EXPECT_EQ(setStateBytes(h.component, handState(kStateCode, 1, 1, {{999, 0.5}})), kResultOk);
    EXPECT_EQ(stateBytes(h.component), edited) << "a state that applies nothing changes nothing";

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Here one entry is valid, so the state applies and the settings it does not validly name go
    // to their defaults. Morph controller 11 is therefore lost and not kept: 27 parameters and one
    // setting make 28 entries.
    ASSERT_EQ(setStateBytes(h.component, handState(kStateCode, 1, 4,
                                                   {{kSettingMorphCc, 1.5},
                                                    {kSettingMorphChannel, nan},
                                                    {kSettingMorphMode, -0.1},
                                                    {kSettingDrawbarValues, 1.0}})),
              kResultOk);
    const std::vector<StateEntry> entries = savedEntries(h.component);
    ASSERT_EQ(entries.size(), 28u) << "only the valid setting entry applied";
    EXPECT_EQ(entries[27].id, kSettingDrawbarValues);
}
