// The drawbar engine as a host drives it: the wheel crossfade, the controller values of the
// thresholds, the catching of incoming drawbar controllers and what passes through.
#include "CrossfadeModel.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;
using namespace vxm::barvox;

namespace
{

void wheel(BarvoxHarness& h, int32 offset, int value, uint32 channel = 0)
{
    h.block.inParams.add(thru(1, channel), offset, value / 127.0);
}

std::vector<OutEvent> controller(const std::vector<OutEvent>& events, int number)
{
    std::vector<OutEvent> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const OutEvent& e) { return e.type == kCc && e.a == number; });
    return out;
}

std::vector<OutEvent> drawbars(int32 offset, int firstCc, std::vector<int> values)
{
    std::vector<OutEvent> out;
    for (size_t i = 0; i < values.size(); ++i)
        out.push_back(cc(offset, 0, firstCc + static_cast<int>(i), values[i]));
    return out;
}

void setThresholds(BarvoxProcessor& p, const BarvoxProcessor::Thresholds& raw)
{
    for (int j = 0; j < kRangeStarts; ++j)
        p.applyParam(kParamRangeStart + j, norm(kParamRangeStart, raw[j]));
}

} // namespace

TEST(DrawbarEngine, firstWheelAtZeroOnAFreshInstanceSendsManualA)
{
    BarvoxHarness h(newBarvox());
    wheel(h, 17, 0);
    h.run();
    EXPECT_EQ(h.outputs(), drawbars(17, 22, {127, 127, 127, 0, 0, 0, 0, 0, 0}));
}

TEST(DrawbarEngine, onlyDrawbarsWhosePositionMovedAreSentAgain)
{
    BarvoxHarness h(newBarvox());
    wheel(h, 0, 0);
    h.run();
    wheel(h, 3, 0);
    h.run();
    EXPECT_TRUE(h.outputs().empty());
    wheel(h, 5, 127);
    h.run();
    const std::vector<OutEvent> expected = {cc(5, 0, 25, 127), cc(5, 0, 26, 127),
                                            cc(5, 0, 27, 127), cc(5, 0, 28, 127),
                                            cc(5, 0, 29, 127), cc(5, 0, 30, 127)};
    EXPECT_EQ(h.outputs(), expected);
}

TEST(DrawbarEngine, drawbarChangeAloneSendsNothing)
{
    BarvoxHarness h(newBarvox());
    wheel(h, 0, 0);
    h.run();
    h.block.inParams.add(kParamDrawbarA, 0, norm(kParamDrawbarA, 2));
    h.run();
    EXPECT_TRUE(h.outputs().empty());
    wheel(h, 0, 0);
    h.run();
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(0, 0, 22, 23)}));
}

struct FadeCase
{
    int a;
    int b;
    int wheel;
    int value; // sent for drawbar 4' with the default thresholds
};

class Crossfade : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P(Crossfade, wheelSendsTheRoundedWeightedMeanOfBothManuals)
{
    const FadeCase c = GetParam();
    BarvoxHarness h(newBarvox());
    h.block.inParams.add(kParamDrawbarA + 3, 0, norm(kParamDrawbarA, c.a));
    h.block.inParams.add(kParamDrawbarB + 3, 0, norm(kParamDrawbarB, c.b));
    wheel(h, 9, c.wheel);
    h.run();
    EXPECT_EQ(controller(h.outputs(), 25), (std::vector<OutEvent>{cc(9, 0, 25, c.value)}));
}

INSTANTIATE_TEST_SUITE_P(DrawbarEngine, Crossfade,
                         ::testing::Values(FadeCase{0, 8, 64, 55},   // position 4
                                           FadeCase{0, 8, 0, 0},     // manual A exactly
                                           FadeCase{0, 8, 127, 127}, // manual B exactly
                                           FadeCase{0, 8, 63, 55},   // 1135 / 254 = 4
                                           FadeCase{0, 8, 32, 23},   // 639 / 254 = 2
                                           FadeCase{0, 8, 16, 8},    // 383 / 254 = 1
                                           FadeCase{8, 0, 64, 55},   // 1135 / 254 = 4
                                           FadeCase{3, 5, 64, 55},   // 1145 / 254 = 4
                                           FadeCase{3, 4, 127, 55}, FadeCase{1, 2, 96, 23},
                                           FadeCase{7, 7, 50, 103}));

TEST(DrawbarEngine, parameterChangesDueBeforeAWheelMessageAreAppliedFirst)
{
    BarvoxHarness h(newBarvox());
    wheel(h, 5, 0);
    h.block.inParams.add(kParamDrawbarA, 10, norm(kParamDrawbarA, 0));
    wheel(h, 10, 0);
    wheel(h, 20, 0);
    h.run();
    std::vector<OutEvent> expected = drawbars(5, 22, {127, 127, 127, 0, 0, 0, 0, 0, 0});
    expected.push_back(cc(10, 0, 22, 0));
    EXPECT_EQ(h.outputs(), expected);
}

// A registration changed again and again between wheel messages, within blocks and across
// them: every wheel message sends what the registration is at that moment.
TEST(DrawbarEngine, everyWheelMessageUsesTheRegistrationOfItsMoment)
{
    BarvoxHarness h(newBarvox());
    const struct
    {
        int a4;    // manual A 4' just before the wheel message
        int value; // then sent for 4' at wheel 64 (B 4' stays at 8)
    } steps[] = {{0, 55}, {8, 127}, {0, 55}, {4, 87}, {8, 127}, {2, 71}};
    for (int block = 0; block < 2; ++block)
    {
        SCOPED_TRACE(block);
        std::vector<OutEvent> expected;
        for (int s = 0; s < 3; ++s)
        {
            const auto& step = steps[block * 3 + s];
            h.block.inParams.add(kParamDrawbarA + 3, s * 10, norm(kParamDrawbarA, step.a4));
            wheel(h, s * 10 + 5, 64);
            expected.push_back(cc(s * 10 + 5, 0, 25, step.value));
        }
        h.run();
        EXPECT_EQ(controller(h.outputs(), 25), expected);
    }
}

// Registrations of several drawbars of both manuals changed at random, now and then a new first
// controller (the skipped 1 and 128 up among them) or range start, and wheel values over the
// whole range between the changes, within blocks and across them: the columns rebuilt or still
// stale must send what plain arithmetic says, block by block.
TEST(DrawbarEngine, randomRegistrationChangesAndWheelMovesSendWhatTheModelSends)
{
    for (const uint32_t seed : {1u, 2u, 3u})
    {
        std::mt19937 rng(seed);
        const auto below = [&rng](int n)
        { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        BarvoxHarness h(newBarvox());
        CrossfadeModel model;
        int wheelValue = 0;
        for (int n = 0; n < 300; ++n)
        {
            if (below(50) == 0)
            {
                ASSERT_EQ(h.component->setActive(false), kResultOk);
                ASSERT_EQ(h.component->setActive(true), kResultOk);
                model.forget();
            }
            const int32 samples = 1 + below(512);
            std::vector<CrossfadeModel::Change> changes;
            for (int k = below(10); k > 0; --k)
                changes.push_back({below(samples),
                                   (below(2) ? kParamDrawbarB : kParamDrawbarA) + below(9),
                                   below(9)});
            if (below(20) == 0)
            {
                const int firsts[] = {22, 0, 122, 1, 119, 127};
                changes.push_back(
                    {below(samples), kParamFirstCc, below(4) ? firsts[below(6)] : below(128)});
            }
            if (below(20) == 0)
                changes.push_back({below(samples), kParamRangeStart + below(8), 1 + below(127)});
            std::vector<CrossfadeModel::Wheel> wheels;
            for (int k = below(7); k > 0; --k)
            {
                // Mostly anywhere; now and then an end or the value moved to last.
                const int how = below(8);
                wheelValue = how == 0 ? 0 : how == 1 ? 127 : how == 2 ? wheelValue : below(128);
                wheels.push_back({below(samples), wheelValue});
            }
            // A host's queues hold their points in time order.
            const auto earlier = [](const auto& x, const auto& y) { return x.offset < y.offset; };
            std::stable_sort(changes.begin(), changes.end(), earlier);
            std::stable_sort(wheels.begin(), wheels.end(), earlier);
            for (const auto& c : changes)
                h.block.inParams.add(c.id, c.offset, norm(c.id, c.plain));
            for (const auto& w : wheels)
                wheel(h, w.offset, w.value);
            std::vector<OutEvent> expected;
            for (const auto& s : model.block(changes, wheels))
                expected.push_back(cc(s.offset, 0, s.controller, s.value));
            h.run(samples);
            ASSERT_EQ(h.outputs(), expected) << "seed " << seed << ", block " << n;
        }
    }
}

// The crossfade called directly with a wheel value no MIDI message carries takes the nearest
// end: what it remembers as sent is that end's registration, so the end itself sends nothing.
TEST(DrawbarEngine, wheelValuesBeyondTheRangeCountAsTheNearestEnd)
{
    const struct
    {
        int wheel;
        int end;
    } cases[] = {{300, 127}, {128, 127}, {-40, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.wheel);
        BarvoxHarness h(newBarvox());
        wheel(h, 0, 127 - c.end);
        h.run();
        h.engine->crossfade(0, c.wheel);
        wheel(h, 3, c.end);
        h.run();
        EXPECT_TRUE(h.outputs().empty());
        wheel(h, 4, 127 - c.end);
        h.run();
        EXPECT_EQ(h.outputs().size(), 6u); // drawbars 4' to 1' differ between the manuals
    }
}

TEST(DrawbarEngine, firstControllerZeroNeverSendsTheWheelController)
{
    BarvoxHarness h(newBarvox());
    h.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, 0));
    wheel(h, 1, 0);
    h.run();
    const std::vector<OutEvent> expected = {cc(1, 0, 0, 127), cc(1, 0, 2, 127), cc(1, 0, 3, 0),
                                            cc(1, 0, 4, 0),   cc(1, 0, 5, 0),   cc(1, 0, 6, 0),
                                            cc(1, 0, 7, 0),   cc(1, 0, 8, 0)};
    EXPECT_EQ(h.outputs(), expected);
    wheel(h, 2, 127); // still the wheel, not drawbar 5 1/3'
    h.run();
    EXPECT_EQ(h.outputs().size(), 6u);
    EXPECT_TRUE(h.block.outParams.getParameterCount() == 0);
}

// 120..127 are channel mode messages: All Sound Off, Local Control, All Notes Off, the modes.
TEST(DrawbarEngine, drawbarsOnChannelModeControllersOrBeyond127AreNeitherSentNorCaught)
{
    const struct
    {
        int firstCc;
        std::vector<int> sent;
    } cases[] = {
        {111, {111, 112, 113, 114, 115, 116, 117, 118, 119}},
        {112, {112, 113, 114, 115, 116, 117, 118, 119}},
        {118, {118, 119}},
        {119, {119}},
        {120, {}},
        {122, {}},
        {127, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstCc);
        BarvoxHarness h(newBarvox());
        h.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, c.firstCc));
        wheel(h, 0, 127);
        h.run();
        std::vector<int> sent;
        for (const OutEvent& e : h.outputs())
            sent.push_back(e.a);
        EXPECT_EQ(sent, c.sent);
        // A channel mode message among the drawbars' numbers passes on instead of being caught.
        for (uint32 mode : {120u, 123u, 127u})
            h.block.inParams.add(thru(mode, 0), 1, 0.0);
        h.run();
        EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(1, 0, 120, 0), cc(1, 0, 123, 0),
                                                      cc(1, 0, 127, 0)}));
        EXPECT_EQ(h.block.outParams.getParameterCount(), 0);
    }
}

TEST(DrawbarEngine, settingChangeMakesTheNextWheelSendAllDrawbarsAgain)
{
    for (ParamID id : {kParamFirstCc, kParamRangeStart + 3})
    {
        SCOPED_TRACE(id);
        BarvoxHarness h(newBarvox());
        wheel(h, 0, 0);
        h.run();
        // Even a change to the value it already has resets what was sent.
        h.block.inParams.add(id, 0, norm(id, findParam(id)->defaultValue));
        h.run();
        wheel(h, 0, 0);
        h.run();
        EXPECT_EQ(h.outputs(), drawbars(0, 22, {127, 127, 127, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(DrawbarEngine, otherMidiPassesThroughAtItsOffsets)
{
    BarvoxHarness h(newBarvox());
    h.block.inEvents.noteOn(3, 0, 60, 100 / 127.f);
    h.block.inEvents.noteOff(40, 2, 60, 0.f);
    h.block.inEvents.polyPressure(7, 0, 61, 64 / 127.f);
    h.block.inParams.add(thru(128, 0), 11, 90 / 127.0); // channel pressure
    h.block.inParams.add(thru(129, 5), 12, 1.0);        // pitch bend, top
    h.block.inParams.add(thru(7, 0), 13, 100 / 127.0);  // volume on channel 1
    h.block.inParams.add(thru(22, 1), 14, 50 / 127.0);  // drawbar cc on channel 2
    h.block.inParams.add(thru(1, 1), 15, 64 / 127.0);   // wheel on channel 2
    h.block.inParams.add(thru(22, 0), 16, 50 / 127.0);  // drawbar cc on channel 1: caught
    h.run();
    const std::vector<OutEvent> expected = {
        {3, kNoteOn, 0, 60, 100},   {7, kPoly, 0, 61, 64},
        cc(11, 0, kAfterTouch, 90), cc(12, 5, kPitchBend, 127, 127),
        cc(13, 0, 7, 100),          cc(14, 1, 22, 50),
        cc(15, 1, 1, 64),           {40, kNoteOff, 2, 60, 0},
    };
    EXPECT_EQ(h.outputs(), expected);
}

struct ThresholdCase
{
    BarvoxProcessor::Thresholds raw;
    std::array<int, 9> values; // sent for positions 0..8
};

TEST(DrawbarEngine, valueSentForAPositionIsTheMiddleOfItsRange)
{
    const ThresholdCase cases[] = {
        {{1, 16, 32, 48, 64, 80, 96, 112}, {0, 8, 23, 39, 55, 71, 87, 103, 127}},
        {{15, 29, 43, 57, 71, 85, 99, 113}, {0, 21, 35, 49, 63, 77, 91, 105, 127}},
        {{8, 24, 40, 56, 72, 88, 104, 120}, {0, 15, 31, 47, 63, 79, 95, 111, 127}},
        {{127, 127, 127, 127, 127, 127, 127, 127}, {0, 120, 121, 122, 123, 124, 125, 126, 127}},
    };
    for (const ThresholdCase& c : cases)
    {
        IPtr<BarvoxProcessor> p = owned(newBarvox());
        setThresholds(*p, c.raw);
        for (int pos = 0; pos <= 8; ++pos)
        {
            EXPECT_EQ(p->ccValueForPosition(pos), c.values[pos]) << c.raw[0] << " pos " << pos;
            EXPECT_EQ(p->positionForValue(c.values[pos]), pos) << "read back as the same position";
        }
        EXPECT_EQ(p->ccValueForPosition(-1), 0);
        EXPECT_EQ(p->ccValueForPosition(9), 127);
    }
}

TEST(DrawbarEngine, thresholdsAreMadeStrictlyRising)
{
    using T = BarvoxProcessor::Thresholds;
    const std::pair<T, T> cases[] = {
        {{1, 16, 32, 48, 64, 80, 96, 112}, {1, 16, 32, 48, 64, 80, 96, 112}},
        {{50, 10, 10, 10, 10, 10, 10, 10}, {50, 51, 52, 53, 54, 55, 56, 57}},
        {{127, 127, 127, 127, 127, 127, 127, 127}, {120, 121, 122, 123, 124, 125, 126, 127}},
        {{0, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {{1, 16, 32, 48, 64, 80, 96, 97}, {1, 16, 32, 48, 64, 80, 96, 97}},
        {{1, 16, 32, 48, 64, 80, 96, 96}, {1, 16, 32, 48, 64, 80, 96, 97}},
        {{1, 16, 32, 48, 64, 80, 126, 20}, {1, 16, 32, 48, 64, 80, 126, 127}},
    };
    for (const auto& [raw, expected] : cases)
        EXPECT_EQ(BarvoxProcessor::sanitizeRangeStarts(raw), expected) << raw[0] << " " << raw[7];
}

TEST(DrawbarEngine, positionForValueCountsTheThresholdsAtOrBelowIt)
{
    IPtr<BarvoxProcessor> p = owned(newBarvox());
    const std::pair<int, int> cases[] = {{0, 0},  {1, 1},   {15, 1},  {16, 2},  {31, 2},
                                         {32, 3}, {111, 7}, {112, 8}, {127, 8}, {-5, 0}};
    for (const auto& [value, position] : cases)
        EXPECT_EQ(p->positionForValue(value), position) << value;
}

TEST(DrawbarCatch, drawbarControllerOnChannelOneIsCaughtAndReported)
{
    BarvoxHarness h(newBarvox());
    h.run();
    h.block.inParams.add(thru(26, 0), 30, 40 / 127.0);
    h.run();
    EXPECT_TRUE(h.outputs().empty());
    EXPECT_EQ(h.block.outParams.getParameterCount(), 1);
    ASSERT_EQ(pointsOf(h.block.outParams, kParamIn + 4).size(), 1u);
    EXPECT_DOUBLE_EQ(pointsOf(h.block.outParams, kParamIn + 4)[0].second, 4.0 / 9.0);
}

TEST(DrawbarCatch, sameControllerOnChannelTwoPassesAndIsNotCaught)
{
    BarvoxHarness h(newBarvox());
    h.run();
    h.block.inParams.add(thru(26, 1), 30, 40 / 127.0);
    h.run();
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{cc(30, 1, 26, 40)}));
    EXPECT_EQ(h.block.outParams.getParameterCount(), 0);
}

TEST(DrawbarCatch, caughtValuesUseTheThresholdsAndFollowTheFirstController)
{
    const struct
    {
        int firstCc;
        int controller;
        int value;
        ParamID indicator;
        double reported;
    } cases[] = {
        {22, 22, 0, kParamIn + 0, 1.0 / 9},  {22, 30, 127, kParamIn + 8, 1.0},
        {22, 23, 16, kParamIn + 1, 3.0 / 9}, {0, 0, 15, kParamIn + 0, 2.0 / 9},
        {0, 8, 112, kParamIn + 8, 1.0},      {112, 119, 64, kParamIn + 7, 6.0 / 9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.controller);
        BarvoxHarness h(newBarvox());
        h.block.inParams.add(kParamFirstCc, 0, norm(kParamFirstCc, c.firstCc));
        h.run();
        h.block.inParams.add(thru(static_cast<uint32>(c.controller), 0), 0, c.value / 127.0);
        h.run();
        EXPECT_TRUE(h.outputs().empty());
        const auto points = pointsOf(h.block.outParams, c.indicator);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].second, c.reported, 1e-12);
    }
}

TEST(DrawbarCatch, setActiveReportsEveryIndicatorEmptyWithTheNextBlock)
{
    BarvoxHarness h(newBarvox());
    h.block.inParams.add(thru(22, 0), 0, 1.0);
    h.run();
    h.run();
    ASSERT_EQ(h.component->setActive(false), kResultOk);
    ASSERT_EQ(h.component->setActive(true), kResultOk);
    h.run();
    ASSERT_EQ(h.block.outParams.getParameterCount(), 9);
    for (int i = 0; i < kDrawbars; ++i)
        EXPECT_EQ(pointsOf(h.block.outParams, kParamIn + i),
                  (std::vector<std::pair<int32, double>>{{0, 0.0}}));
}

TEST(DrawbarCatch, catchingChangesNeitherManualNorWhatIsSent)
{
    BarvoxHarness h(newBarvox());
    wheel(h, 0, 0);
    h.run();
    h.block.inParams.add(thru(25, 0), 0, 1.0);
    wheel(h, 1, 0);
    h.run();
    EXPECT_TRUE(h.outputs().empty());
}
