// Where drawbars are sent and caught beyond the first manual's defaults: the organ channel, a
// hardware drawbar controller's own controllers, channel and direction, playing caught drawbars
// through, Learn drawbars, and what the organ has as the processor tells it.
#include "ProcessorHarness.h"
#include "product/BarvoxSettings.h"
#include "product/DrawbarLearn.h"
#include "product/MorphLearn.h"
#include "product/OrganStatus.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;
using namespace vxm::barvox;

namespace
{

void setSetting(BarvoxHarness& h, ParamID id, int32 plain)
{
    ASSERT_EQ(h.sendEdit(id, settingNormalized(*findSettingRow(id), plain)), kResultOk);
}

void setInputCcs(BarvoxHarness& h, const std::vector<int32>& ccs)
{
    for (size_t i = 0; i < ccs.size(); ++i)
        setSetting(h, kSettingInputCc + static_cast<ParamID>(i), ccs[i]);
}

void controller(BarvoxHarness& h, int32 offset, uint32 cc, uint32 channel, int value)
{
    h.block.inParams.add(thru(cc, channel), offset, value / 127.0);
}

std::vector<OutEvent> drawbars(int32 offset, int channel, int firstCc, std::vector<int> values)
{
    std::vector<OutEvent> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(cc(offset, channel, firstCc + static_cast<int>(i), values[i]));
    return out;
}

const std::vector<int> kManualA = {127, 127, 127, 0, 0, 0, 0, 0, 0};

// The "In" positions reported in the last block, by drawbar: -1 none, 0..8.
std::vector<int> caught(BarvoxHarness& h)
{
    std::vector<int> in(kDrawbars, -2); // -2: not reported
    for (int i = 0; i < kDrawbars; ++i)
    {
        const auto points = pointsOf(h.block.outParams, kParamIn + static_cast<ParamID>(i));
        if (!points.empty())
            in[static_cast<size_t>(i)] = static_cast<int>(points.back().second * 9 + 0.5) - 1;
    }
    return in;
}

} // namespace

TEST(OrganChannel, drawbarsAreSentAndCaughtOnItAndAChangeSendsThemAllAgain)
{
    BarvoxHarness h(newBarvox());
    h.run(); // the empty indicators of the activation
    setSetting(h, kSettingOrganChannel, 2);
    controller(h, 0, 1, 0, 0);   // the wheel stays on channel 1
    controller(h, 1, 22, 1, 40); // caught on channel 2: position 3
    controller(h, 2, 22, 0, 40); // passes on channel 1
    h.run();
    std::vector<OutEvent> expected = drawbars(0, 1, 22, kManualA);
    expected.push_back(cc(2, 0, 22, 40));
    EXPECT_EQ(h.outputs(), expected);
    EXPECT_EQ(caught(h), (std::vector<int>{3, -2, -2, -2, -2, -2, -2, -2, -2}));

    setSetting(h, kSettingOrganChannel, 3);
    controller(h, 5, 1, 0, 0);
    h.run();
    EXPECT_EQ(h.outputs(), drawbars(5, 2, 22, kManualA)) << "the new channel has none of them";
    EXPECT_EQ(h.block.outParams.getParameterCount(), 0) << "what was caught stays";

    // A morph controller on the organ's channel among the drawbars' numbers is not sent.
    setSetting(h, kSettingMorphCc, 25);
    setSetting(h, kSettingMorphChannel, 3);
    controller(h, 0, 25, 2, 127);
    h.run();
    EXPECT_EQ(h.outputs(),
              (std::vector<OutEvent>{cc(0, 2, 26, 127), cc(0, 2, 27, 127), cc(0, 2, 28, 127),
                                     cc(0, 2, 29, 127), cc(0, 2, 30, 127)}));
}

TEST(DrawbarInput, aHardwareControllersOwnNumbersChannelAndDirectionAreCaught)
{
    const struct
    {
        const char* what;
        std::vector<int32> ccs; // -1: the organ's
        int32 channel;          // 0: the organ channel
        int32 values;
        uint32 probeCc, probeChannel;
        int value;
        int drawbar; // caught for; -1: passed on
        int position;
    } cases[] = {
        {"the organ's by default", {}, 0, kInputValuesAsOrgan, 26, 0, 40, 4, 3},
        {"its own numbers",
         {12, 13, 14, 15, 16, 17, 18, 19, 20},
         0,
         kInputValuesAsOrgan,
         14,
         0,
         127,
         2,
         8},
        {"the organ's numbers then pass",
         {12, 13, 14, 15, 16, 17, 18, 19, 20},
         0,
         kInputValuesAsOrgan,
         24,
         0,
         127,
         -1,
         0},
        {"not in a row",
         {70, 3, 9, 14, 15, 20, 21, 22, 23},
         0,
         kInputValuesAsOrgan,
         9,
         0,
         16,
         2,
         2},
        {"some of the organ's",
         {12, -1, -1, -1, -1, -1, -1, -1, -1},
         0,
         kInputValuesAsOrgan,
         23,
         0,
         0,
         1,
         0},
        {"one number twice: the first drawbar",
         {12, 12, -1, -1, -1, -1, -1, -1, -1},
         0,
         kInputValuesAsOrgan,
         12,
         0,
         0,
         0,
         0},
        {"a channel mode message is never caught",
         {123, -1, -1, -1, -1, -1, -1, -1, -1},
         0,
         kInputValuesAsOrgan,
         123,
         0,
         0,
         -1,
         0},
        {"its own channel", {}, 5, kInputValuesAsOrgan, 22, 4, 16, 0, 2},
        {"not on the organ's then", {}, 5, kInputValuesAsOrgan, 22, 0, 16, -1, 0},
        {"127 = in", {}, 0, kInputValuesInverted, 22, 0, 127, 0, 0},
        {"0 = in", {}, 0, kInputValuesNormal, 22, 0, 127, 0, 8},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        BarvoxHarness h(newBarvox());
        setInputCcs(h, c.ccs);
        setSetting(h, kSettingInputChannel, c.channel);
        setSetting(h, kSettingInputValues, c.values);
        h.run();
        controller(h, 3, c.probeCc, c.probeChannel, c.value);
        h.run();
        std::vector<int> expected(kDrawbars, -2);
        if (c.drawbar >= 0)
            expected[static_cast<size_t>(c.drawbar)] = c.position;
        EXPECT_EQ(caught(h), expected);
        EXPECT_EQ(h.outputs(),
                  c.drawbar >= 0 ? std::vector<OutEvent>{}
                                 : std::vector<OutEvent>{cc(3, static_cast<int>(c.probeChannel),
                                                            static_cast<int>(c.probeCc), c.value)});
    }
}

TEST(DrawbarInput, theOrgansNumbersFollowTheFirstDrawbarCcAndItsDirectionTheDrawbarValues)
{
    BarvoxHarness h(newBarvox());
    h.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, 70));
    setSetting(h, kSettingDrawbarValues, kDrawbarValuesInverted);
    h.run();
    controller(h, 0, 70, 0, 127); // inverted: fully in
    controller(h, 0, 22, 0, 127); // no drawbar now
    h.run();
    EXPECT_EQ(caught(h), (std::vector<int>{0, -2, -2, -2, -2, -2, -2, -2, -2}));
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(0, 0, 22, 127)}));
    // A direction of the input's own: the drawbar values no longer turn it.
    setSetting(h, kSettingInputValues, kInputValuesNormal);
    controller(h, 0, 70, 0, 127);
    h.run();
    EXPECT_EQ(caught(h), (std::vector<int>{8, -1, -1, -1, -1, -1, -1, -1, -1}))
        << "the change forgets what was caught, then 70 is caught again";
}

// Played through, a caught drawbar reaches the organ at once, on the organ's controller, channel,
// direction and range; the next morph message goes on from there.
TEST(CaughtDrawbars, playSendsEachCaughtDrawbarToTheOrganAndTheMorphTakesOverAgain)
{
    BarvoxHarness h(newBarvox());
    h.run();
    setSetting(h, kSettingCaught, kCaughtPlay);
    setSetting(h, kSettingOrganChannel, 2);
    setSetting(h, kSettingDrawbarValues, kDrawbarValuesInverted);
    setInputCcs(h, {12, 13, 14, 15, 16, 17, 18, 19, 20});
    setSetting(h, kSettingInputChannel, 9);
    setSetting(h, kSettingInputValues, kInputValuesNormal);
    h.run();
    controller(h, 0, 1, 0, 0);     // manual A everywhere
    controller(h, 7, 15, 8, 127);  // 4' pulled out: position 8, sent as 0 (inverted)
    controller(h, 9, 12, 8, 40);   // 16' at 3: the middle of 32..47 is 39, sent as 88
    controller(h, 11, 15, 8, 127); // the same again: sent again, as a hardware drawbar would be
    h.run();
    std::vector<OutEvent> expected = drawbars(0, 1, 22, {0, 0, 0, 127, 127, 127, 127, 127, 127});
    expected.insert(expected.end(), {cc(7, 1, 25, 0), cc(9, 1, 22, 88), cc(11, 1, 25, 0)});
    EXPECT_EQ(h.outputs(), expected);
    EXPECT_EQ(caught(h), (std::vector<int>{3, -2, -2, 8, -2, -2, -2, -2, -2}));

    controller(h, 0, 1, 0, 0); // the morph: 16' and 4' back to manual A
    h.run();
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(0, 1, 22, 0), cc(0, 1, 25, 127)}));

    setSetting(h, kSettingCaught, kCaughtShow);
    controller(h, 0, 15, 8, 127);
    h.run();
    EXPECT_TRUE(h.outputs().empty()) << "shown only";
    EXPECT_EQ(caught(h), (std::vector<int>{-2, -2, -2, 8, -2, -2, -2, -2, -2}));
}

TEST(DrawbarInput, theSettingsAreStoredOnlyAwayFromTheirDefaults)
{
    BarvoxHarness h(newBarvox());
    EXPECT_EQ(savedEntries(h.component).size(), 27u);
    setInputCcs(h, {12, 13, 14, 15, 16, 17, 18, 19, 20});
    setSetting(h, kSettingOrganChannel, 2);
    h.run();
    const std::vector<StateEntry> saved = savedEntries(h.component);
    ASSERT_EQ(saved.size(), 27u + 10u);
    EXPECT_EQ(saved[27].id, kSettingOrganChannel);
    EXPECT_EQ(saved[28].id, kSettingInputCc);
    EXPECT_DOUBLE_EQ(saved[28].value, 13.0 / 128);
}

namespace
{

// Learn drawbars by the messages the controller sends; the answers are left to the road tests.
void learnAction(BarvoxHarness& h, int64_t action)
{
    IPtr<IMessage> message = owned(new HostMessage);
    ASSERT_NE(makeLearnMessage(message, action, kDrawbarLearnMessageId), nullptr);
    EXPECT_EQ(h.connection->notify(message), kResultOk);
}

} // namespace

TEST(LearnDrawbars, eachDrawbarMovedInTurnIsLearnedOnceOnTheFirstsChannel)
{
    BarvoxHarness h(newBarvox());
    h.run();
    learnAction(h, kLearnStart);
    controller(h, 0, 40, 2, 10); // 16': channel 3 from now on
    controller(h, 1, 40, 2, 90); // moved on: nothing new
    controller(h, 2, 41, 3, 50); // another channel: passes on
    controller(h, 3, 1, 0, 0);   // the wheel morphs as ever
    controller(h, 4, 123, 2, 0); // a channel mode message is never learned
    for (uint32 cc = 41; cc <= 48; ++cc)
        controller(h, 10 + static_cast<int32>(cc), cc, 2, 64);
    controller(h, 100, 49, 2, 64); // after the ninth: an ordinary controller again
    h.run();
    std::vector<OutEvent> expected = {cc(2, 3, 41, 50)};
    const auto a = drawbars(3, 0, 22, kManualA);
    expected.insert(expected.end(), a.begin(), a.end());
    expected.push_back(cc(4, 2, 123, 0));
    expected.push_back(cc(100, 2, 49, 64));
    EXPECT_EQ(h.outputs(), expected);
    EXPECT_EQ(h.block.outParams.getParameterCount(), 0) << "learned, not caught";

    // Learned: caught there now, and held in the state.
    controller(h, 0, 44, 2, 127);
    controller(h, 0, 26, 0, 127); // the organ's own no more
    h.run();
    EXPECT_EQ(caught(h), (std::vector<int>{-2, -2, -2, -2, 8, -2, -2, -2, -2}));
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(0, 0, 26, 127)}));
    int found = 0;
    for (const StateEntry& e : savedEntries(h.component))
    {
        if (e.id >= kSettingInputCc && e.id < kSettingInputCc + kDrawbars)
        {
            EXPECT_EQ(settingPlain(*findSettingRow(e.id), e.value),
                      static_cast<int32>(40 + e.id - kSettingInputCc));
            ++found;
        }
        if (e.id == kSettingInputChannel)
        {
            EXPECT_EQ(settingPlain(*findSettingRow(e.id), e.value), 3);
            ++found;
        }
    }
    EXPECT_EQ(found, 10);
}

TEST(LearnDrawbars, aCancelKeepsTheDrawbarsLearnedSoFarAndLearnsNoMore)
{
    BarvoxHarness h(newBarvox());
    learnAction(h, kLearnStart);
    controller(h, 0, 40, 0, 10);
    controller(h, 1, 41, 0, 10);
    h.run();
    learnAction(h, kLearnCancel);
    controller(h, 0, 42, 0, 10);  // passes on
    controller(h, 1, 41, 0, 127); // caught as 5 1/3'
    controller(h, 2, 24, 0, 127); // 8' is still the organ's
    h.run();
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(0, 0, 42, 10)}));
    EXPECT_EQ(caught(h), (std::vector<int>{-2, 8, 8, -2, -2, -2, -2, -2, -2}));
}

TEST(OrganStatusWord, tellsThePositionsLastSentAndTheLastMorphValue)
{
    OrganStatusWord word;
    EXPECT_EQ(word.read().morph, -1);
    EXPECT_EQ(word.read().positions, (std::array<int8_t, 9>{-1, -1, -1, -1, -1, -1, -1, -1, -1}));
    word.publish(0xF87654321ull, 64, true);
    EXPECT_EQ(word.read().morph, 64);
    EXPECT_EQ(word.read().positions, (std::array<int8_t, 9>{1, 2, 3, 4, 5, 6, 7, 8, -1}));
    word.publish(0x000000000ull, 0, true);
    EXPECT_EQ(word.read().morph, 0);
    EXPECT_EQ(word.read().positions, (std::array<int8_t, 9>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}
