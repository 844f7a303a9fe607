// The drawbar engine under the settings outside the host parameters: another morph controller,
// switch mode, edits sent at once, drawbar values the other way round, and the organ preset.
#include "ProcessorHarness.h"
#include "product/BarvoxSettings.h"
#include "product/OrganPresets.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;
using namespace vxm::barvox;

namespace
{

const SettingDef& settingRow(ParamID id)
{
    return *findSettingRow(id);
}

// An edit of a setting as the editor makes it; it applies at the start of the next block.
void setSetting(BarvoxHarness& h, ParamID id, int32 plain)
{
    ASSERT_EQ(h.sendEdit(id, settingNormalized(settingRow(id), plain)), kResultOk);
}

void morph(BarvoxHarness& h, int32 offset, int value, uint32 cc, uint32 channel)
{
    h.block.inParams.add(thru(cc, channel), offset, value / 127.0);
}

void wheel(BarvoxHarness& h, int32 offset, int value)
{
    morph(h, offset, value, 1, 0);
}

void setDrawbar(BarvoxHarness& h, ParamID id, int32 offset, int position)
{
    h.block.inParams.add(id, offset, norm(id, position));
}

std::vector<OutEvent> drawbars(int32 offset, int firstCc, std::vector<int> values)
{
    std::vector<OutEvent> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(cc(offset, 0, firstCc + static_cast<int>(i), values[i]));
    return out;
}

const std::vector<int> kManualA = {127, 127, 127, 0, 0, 0, 0, 0, 0}; // default thresholds
const std::vector<int> kManualB = {127, 127, 127, 127, 127, 127, 127, 127, 127};

} // namespace

TEST(MorphController, ccElevenOnChannelThreeMorphsAndTheWheelPassesThrough)
{
    BarvoxHarness h(newBarvox());
    setSetting(h, kSettingMorphCc, 11);
    setSetting(h, kSettingMorphChannel, 3);
    morph(h, 5, 0, 11, 2);
    wheel(h, 7, 64);
    morph(h, 9, 64, 11, 0); // CC 11 on channel 1 is an ordinary controller
    morph(h, 20, 127, 11, 2);
    h.run();
    std::vector<OutEvent> expected = drawbars(5, 22, kManualA);
    expected.push_back(cc(7, 0, 1, 64));
    expected.push_back(cc(9, 0, 11, 64));
    for (int cc = 25; cc <= 30; ++cc)
        expected.push_back(mfk::test::cc(20, 0, cc, 127));
    EXPECT_EQ(h.outputs(), expected);
}

// Generalised from the wheel: a drawbar on the morph controller (on MIDI channel 1) is never
// sent or caught, and controller 1 is a drawbar like any other once it no longer morphs.
TEST(MorphController, aDrawbarOnTheMorphControllerIsNeitherSentNorCaught)
{
    const struct
    {
        const char* name;
        int firstCc, morphCc, morphChannel;
        uint32 probe;          // controller sent on MIDI channel 1 after the morph
        std::vector<int> sent; // controllers of the first morph message at value 0
        bool probeCaught;
    } cases[] = {
        {"morph on 24 inside the range", 22, 24, 1, 24, {22, 23, 25, 26, 27, 28, 29, 30}, false},
        {"morph on 24 of channel 2", 22, 24, 2, 24, {22, 23, 24, 25, 26, 27, 28, 29, 30}, true},
        {"first CC 0, morph on 11: CC 1 is a drawbar",
         0,
         11,
         1,
         1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarvoxHarness h(newBarvox());
        h.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, c.firstCc));
        setSetting(h, kSettingMorphCc, c.morphCc);
        setSetting(h, kSettingMorphChannel, c.morphChannel);
        h.run();
        morph(h, 3, 0, static_cast<uint32>(c.morphCc), static_cast<uint32>(c.morphChannel - 1));
        h.block.inParams.add(thru(c.probe, 0), 8, 100 / 127.0);
        h.run();
        std::vector<int> sent;
        std::vector<OutEvent> passed;
        for (const OutEvent& e : h.outputs())
        {
            if (e.offset == 3)
                sent.push_back(e.a);
            else
                passed.push_back(e);
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(h.block.outParams.getParameterCount(), c.probeCaught ? 1 : 0);
        // Not caught, it morphs: value 100 moves 4' to 1' to position 6 (8' rides on it unsent).
        EXPECT_EQ(passed.size(), c.probeCaught ? 0u : 6u);
    }
}

// What the organ got stays true under a new morph controller, mode or edit timing, and so does
// what was caught; only "Drawbar values" changes what a value means, in both directions.
TEST(MorphController, aSettingChangeForgetsOnlyWhatItMakesUntrue)
{
    const std::vector<int> invertedA = {0, 0, 0, 127, 127, 127, 127, 127, 127};
    const struct
    {
        ParamID id;
        int32 value;
        uint32 morphCc, morphChannel; // of the morph message after the change
        bool forgets;
    } cases[] = {
        {kSettingMorphCc, 11, 11, 0, false},
        {kSettingMorphChannel, 2, 1, 1, false},
        {kSettingMorphMode, kMorphSwitch, 1, 0, false},
        {kSettingSendEdits, 1, 1, 0, false},
        {kSettingDrawbarValues, kDrawbarValuesInverted, 1, 0, true},
    };
    for (const auto& c : cases)
    {
        for (const bool sameValue : {true, false})
        {
            SCOPED_TRACE(testing::Message() << c.id << (sameValue ? " again" : " changed"));
            BarvoxHarness h(newBarvox());
            wheel(h, 0, 0);
            h.run();
            h.block.inParams.add(thru(22, 0), 0, 1.0); // caught: "In 16'" at 8
            h.run();
            // The choice buttons never send an unchanged value, but a host's message may.
            const bool forgets = c.forgets && !sameValue;
            setSetting(h, c.id, sameValue ? settingRow(c.id).defaultValue : c.value);
            morph(h, 4, 0, sameValue ? 1 : c.morphCc, sameValue ? 0 : c.morphChannel);
            h.run();
            EXPECT_EQ(h.outputs(), forgets ? drawbars(4, 22, invertedA) : std::vector<OutEvent>{});
            using Points = std::vector<std::pair<int32, double>>;
            const Points emptied = {{0, 0.0}};
            EXPECT_EQ(pointsOf(h.block.outParams, kParamIn), forgets ? emptied : Points{});
        }
    }
}

// A morph controller of 120..127 (from an old state, or a host's message) stays stored as it is
// but never matches: All Notes Off and the others reach the organ.
TEST(MorphController, aChannelModeMessageNeverMorphs)
{
    for (int32 mode = 120; mode <= 127; ++mode)
    {
        SCOPED_TRACE(mode);
        BarvoxHarness h(newBarvox());
        setSetting(h, kSettingMorphCc, mode);
        morph(h, 3, 0, static_cast<uint32>(mode), 0);
        wheel(h, 4, 64);
        h.run();
        EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(3, 0, mode, 0), cc(4, 0, 1, 64)}));
        const StateEntry stored = {kSettingMorphCc,
                                   settingNormalized(settingRow(kSettingMorphCc), mode)};
        const std::vector<StateEntry> saved = savedEntries(h.component);
        EXPECT_TRUE(std::any_of(saved.begin(), saved.end(),
                                [&](const StateEntry& e)
                                { return e.id == stored.id && e.value == stored.value; }))
            << "kept as stored";
    }
}

TEST(SwitchMode, valuesUpTo63PlayManualAAndFrom64ManualB)
{
    BarvoxHarness h(newBarvox());
    setSetting(h, kSettingMorphMode, kMorphSwitch);
    h.block.inParams.add(kParamDrawbarB + 0, 0, norm(kParamDrawbarB, 5)); // 16' differs too
    const struct
    {
        int value;
        std::vector<OutEvent> sent;
    } steps[] = {
        {63, drawbars(0, 22, kManualA)},
        {0, {}},
        {64,
         {cc(0, 0, 22, 71), cc(0, 0, 25, 127), cc(0, 0, 26, 127), cc(0, 0, 27, 127),
          cc(0, 0, 28, 127), cc(0, 0, 29, 127), cc(0, 0, 30, 127)}},
        {127, {}},
        {63,
         {cc(0, 0, 22, 127), cc(0, 0, 25, 0), cc(0, 0, 26, 0), cc(0, 0, 27, 0), cc(0, 0, 28, 0),
          cc(0, 0, 29, 0), cc(0, 0, 30, 0)}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.value);
        wheel(h, 0, step.value);
        h.run();
        EXPECT_EQ(h.outputs(), step.sent);
    }
    // Back to crossfade: 64 is the rounded mean again (16' at (64 x 5 + 63 x 8) -> 6, 4' to 1'
    // at 4, sent as 55); 5 1/3' and 8' stay where the organ has them.
    setSetting(h, kSettingMorphMode, kMorphCrossfade);
    wheel(h, 0, 64);
    h.run();
    EXPECT_EQ(h.outputs(),
              (std::vector<OutEvent>{cc(0, 0, 22, 87), cc(0, 0, 25, 55), cc(0, 0, 26, 55),
                                     cc(0, 0, 27, 55), cc(0, 0, 28, 55), cc(0, 0, 29, 55),
                                     cc(0, 0, 30, 55)}));
}

TEST(SendEditsAtOnce, aDrawbarEditSendsWhatItMovesAtItsOffsetAndNothingTwice)
{
    BarvoxHarness h(newBarvox());
    setSetting(h, kSettingSendEdits, 1);
    h.run();
    EXPECT_EQ(h.outputs(), drawbars(0, 22, kManualA)) << "the whole registration at once";
    wheel(h, 10, 32);                          // 4' to 1' at position 2 (sent as 23)
    setDrawbar(h, kParamDrawbarA + 3, 100, 8); // 4' at 32: (32 x 8 + 95 x 8) -> 8
    setDrawbar(h, kParamDrawbarA + 3, 150, 8); // the same again: nothing
    setDrawbar(h, kParamDrawbarB + 4, 200, 0); // 2 2/3' at 32: (95 x 0 + 32 x 0) -> 0
    setDrawbar(h, kParamDrawbarB + 0, 250, 8); // A and B 16' both at 8: no move
    setDrawbar(h, kParamDrawbarA + 5, 300, 8); // 2' at 32: (95 x 8 + 32 x 8) -> 8, after all events
    h.run();
    const std::vector<OutEvent> expected = {
        cc(10, 0, 25, 23),   cc(10, 0, 26, 23), cc(10, 0, 27, 23),
        cc(10, 0, 28, 23),   cc(10, 0, 29, 23), cc(10, 0, 30, 23),
        cc(100, 0, 25, 127), cc(200, 0, 26, 0), cc(300, 0, 27, 127)};
    EXPECT_EQ(h.outputs(), expected);
    h.run();
    EXPECT_TRUE(h.outputs().empty()) << "nothing is sent again without a change";
}

TEST(SendEditsAtOnce, aResetSendsTheWholeRegistrationAtItsOffsetOrAtTheNextBlock)
{
    const struct
    {
        const char* name;
        std::function<void(BarvoxHarness&)> cause;
        int32 offset;
        int firstCc;
    } cases[] = {
        {"setActive",
         [](BarvoxHarness& h)
         {
             h.component->setActive(false);
             h.component->setActive(true);
         },
         0, 22},
        {"a state",
         [](BarvoxHarness& h)
         {
             MemoryStream stream;
             h.component->getState(&stream);
             stream.seek(0, IBStream::kIBSeekSet, nullptr);
             h.component->setState(&stream);
         },
         0, 22},
        {"a Setting parameter in the block",
         [](BarvoxHarness& h) { h.block.inParams.add(kParamFirstCc, 50, norm(kParamFirstCc, 70)); },
         50, 70},
        {"a Setting parameter in a block without samples",
         [](BarvoxHarness& h)
         {
             h.block.inParams.add(kParamFirstCc, 50, norm(kParamFirstCc, 70));
             h.run(0);
         },
         0, 70},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BarvoxHarness h(newBarvox());
        setSetting(h, kSettingSendEdits, 1);
        wheel(h, 3, 127);
        h.run();
        c.cause(h);
        h.run();
        EXPECT_EQ(h.outputs(), drawbars(c.offset, c.firstCc, kManualB))
            << "at the last morph value";
        h.run();
        EXPECT_TRUE(h.outputs().empty());
    }
}

// An organ preset or a registration arrives as several changes at one offset: the organ gets
// their result once, never the registration on the old controllers or in the old direction.
TEST(SendEditsAtOnce, theChangesAtOneOffsetAreAllAppliedBeforeTheirResultGoesOutOnce)
{
    const std::vector<int> invertedBlueA = {0, 0, 0, 127, 127, 127, 127, 127, 127};
    const OrganPreset& preset = kOrganPresets[0];
    auto applyPreset = [&](BarvoxHarness& h, int32 offset)
    {
        h.block.inParams.add(kParamFirstCc, offset, norm(kParamFirstCc, preset.firstCc));
        for (int j = 0; j < kRangeStarts; ++j)
            h.block.inParams.add(kParamRangeStart + j, offset,
                                 norm(kParamRangeStart, preset.starts[j]));
    };
    {
        SCOPED_TRACE("turned on with the organ preset, as barvox-render's options");
        BarvoxHarness h(newBarvox());
        setSetting(h, kSettingSendEdits, 1);
        setSetting(h, kSettingDrawbarValues, preset.drawbarValues);
        applyPreset(h, 0);
        h.run();
        EXPECT_EQ(h.outputs(), drawbars(0, 70, invertedBlueA));
    }
    {
        SCOPED_TRACE("a preset and a registration at one offset, a note there");
        BarvoxHarness h(newBarvox());
        setSetting(h, kSettingSendEdits, 1);
        h.run();
        ASSERT_EQ(h.outputs(), drawbars(0, 22, kManualA));
        applyPreset(h, 40);
        setDrawbar(h, kParamDrawbarA + 0, 40, 0);
        setDrawbar(h, kParamDrawbarA + 8, 40, 8);
        h.block.inEvents.noteOn(40, 0, 60, 1.f);
        h.run();
        std::vector<OutEvent> expected = drawbars(40, 70, {0, 127, 127, 0, 0, 0, 0, 0, 127});
        expected.push_back({40, kNoteOn, 0, 60, 127});
        EXPECT_EQ(h.outputs(), expected) << "the registration before the note";
    }
    {
        SCOPED_TRACE("a morph message among the changes");
        BarvoxHarness h(newBarvox());
        setSetting(h, kSettingSendEdits, 1);
        h.run();
        setDrawbar(h, kParamDrawbarA + 3, 40, 8);
        setDrawbar(h, kParamDrawbarB + 3, 40, 0);
        wheel(h, 40, 127);
        h.run();
        EXPECT_EQ(h.outputs(),
                  (std::vector<OutEvent>{cc(40, 0, 26, 127), cc(40, 0, 27, 127), cc(40, 0, 28, 127),
                                         cc(40, 0, 29, 127), cc(40, 0, 30, 127)}))
            << "4' moves A 0 -> B 0 and is not sent; each drawbar once";
    }
}

// A stop and a start of the host's transport: with edits at once, the organ gets the whole
// registration again, as at an activation.
TEST(SendEditsAtOnce, playbackFromAStopSendsTheWholeRegistration)
{
    for (const bool atOnce : {true, false})
    {
        SCOPED_TRACE(atOnce);
        BarvoxHarness h(newBarvox());
        setSetting(h, kSettingSendEdits, atOnce ? 1 : 0);
        wheel(h, 5, 0);
        h.run();
        ASSERT_EQ(h.outputs(), drawbars(atOnce ? 0 : 5, 22, kManualA));
        const struct
        {
            bool playing;
            bool sends;
        } blocks[] = {{true, true}, {true, false}, {false, false}, {false, false}, {true, true}};
        for (const auto& b : blocks)
        {
            h.block.context.state = b.playing ? ProcessContext::kPlaying : 0;
            h.run();
            EXPECT_EQ(h.outputs(),
                      b.sends && atOnce ? drawbars(0, 22, kManualA) : std::vector<OutEvent>{});
        }
    }
}

TEST(SendEditsAtOnce, offKeepsEveryEditForTheNextMorphMessage)
{
    BarvoxHarness h(newBarvox());
    wheel(h, 0, 0);
    h.run();
    setDrawbar(h, kParamDrawbarA + 3, 100, 8);
    h.block.inParams.add(kParamFirstCc, 200, norm(kParamFirstCc, 70));
    h.run();
    EXPECT_TRUE(h.outputs().empty());
}

// Edits, morph messages, setting changes and resets in any order: a drawbar is sent only when
// its position differs from the one sent last, or after a reset.
TEST(SendEditsAtOnce, noDrawbarIsEverSentTwiceWithTheSameValueBetweenResets)
{
    std::mt19937 random(19);
    BarvoxHarness h(newBarvox());
    setSetting(h, kSettingSendEdits, 1);
    std::map<int, int> lastValue; // controller -> value, cleared at every reset
    size_t sent = 0;
    for (int block = 0; block < 400; ++block)
    {
        bool reset = false;
        const int kind = static_cast<int>(random() % 10);
        if (kind == 0)
        {
            setSetting(h, kSettingMorphMode, static_cast<int32>(random() % 2));
            reset = true;
        }
        else if (kind == 1)
        {
            h.block.inParams.add(kParamRangeStart + 2, 0,
                                 norm(kParamRangeStart, 30 + random() % 4));
            reset = true;
        }
        for (int e = 0; e < 6; ++e)
        {
            const auto offset = static_cast<int32>(random() % 512);
            const auto i = static_cast<ParamID>(random() % kDrawbars);
            if (random() % 2)
                setDrawbar(h, (random() % 2 ? kParamDrawbarA : kParamDrawbarB) + i, offset,
                           static_cast<int>(random() % 9));
            else
                wheel(h, offset, static_cast<int>(random() % 128));
        }
        h.run();
        if (reset)
            lastValue.clear();
        for (const OutEvent& e : h.outputs())
        {
            ASSERT_GE(e.a, 22);
            ASSERT_LE(e.a, 30);
            auto it = lastValue.find(e.a);
            if (it != lastValue.end())
            {
                ASSERT_NE(it->second, e.b) << "controller " << e.a << " in block " << block;
            }
            lastValue[e.a] = e.b;
            ++sent;
        }
    }
    EXPECT_GT(sent, 1000u) << "the sequence moved the drawbars often";
}

TEST(DrawbarValues, invertedValuesAreSentAndCaughtAs127MinusTheValue)
{
    BarvoxHarness h(newBarvox());
    setSetting(h, kSettingDrawbarValues, kDrawbarValuesInverted);
    h.block.inParams.add(kParamDrawbarA + 3, 0, norm(kParamDrawbarA, 4));
    wheel(h, 2, 0);
    h.block.inParams.add(thru(26, 0), 5, 87 / 127.0); // 127 - 87 = 40: position 3
    h.run();
    EXPECT_EQ(h.outputs(), drawbars(2, 22, {0, 0, 0, 72, 127, 127, 127, 127, 127}));
    const auto points = pointsOf(h.block.outParams, kParamIn + 4);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].second, 4.0 / 9);
    for (int p = 0; p <= 8; ++p)
        EXPECT_EQ(h.engine->positionForValue(h.engine->ccValueForPosition(p)), p)
            << "read back as the same position";
}

// The free organ reads drawbar i on CC 70 + i as position rint((127 - v) x 8 / 127).
TEST(OrganPreset, setBfreeReadsEveryPositionOfEveryDrawbarAsItselfThroughAMorph)
{
    const OrganPreset& preset = kOrganPresets[0];
    ASSERT_EQ(std::string(preset.name), "setBfree");
    BarvoxHarness h(newBarvox());
    h.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, preset.firstCc));
    for (int j = 0; j < kRangeStarts; ++j)
        h.block.inParams.add(kParamRangeStart + j, 0, norm(kParamRangeStart, preset.starts[j]));
    setSetting(h, kSettingDrawbarValues, preset.drawbarValues);
    // Every drawbar morphs from 0 to 8, so all its positions pass by.
    for (int i = 0; i < kDrawbars; ++i)
    {
        setDrawbar(h, kParamDrawbarA + static_cast<ParamID>(i), 0, 0);
        setDrawbar(h, kParamDrawbarB + static_cast<ParamID>(i), 0, 8);
    }
    h.run();
    int organ[kDrawbars];
    std::fill(std::begin(organ), std::end(organ), -1);
    bool seen[kDrawbars][9] = {};
    for (int w = 0; w <= 127; ++w)
    {
        wheel(h, 0, w);
        h.run();
        for (const OutEvent& e : h.outputs())
        {
            ASSERT_EQ(e.channel, 0);
            const int i = e.a - 70;
            ASSERT_TRUE(i >= 0 && i < kDrawbars) << e.a;
            organ[i] = static_cast<int>(std::lrint((127 - e.b) * 8 / 127.0));
        }
        const int intended = (w * 8 * 2 + 127) / 254;
        for (int i = 0; i < kDrawbars; ++i)
        {
            ASSERT_EQ(organ[i], intended) << "drawbar " << i << " at " << w;
            seen[i][intended] = true;
        }
    }
    for (int i = 0; i < kDrawbars; ++i)
        for (int p = 0; p <= 8; ++p)
            EXPECT_TRUE(seen[i][p]) << "drawbar " << i << " never at " << p;
}
