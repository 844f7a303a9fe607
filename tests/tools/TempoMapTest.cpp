// Pulse and sample positions under tempo changes.
#include "TempoMap.h"

#include <gtest/gtest.h>

using vxm::barvox::render::TempoMap;
using vxm::barvox::render::TimeSignatureMap;

namespace
{

TEST(TempoMap, samplesFollowEveryTempoSegment)
{
    // 480 pulses per quarter; 120 bpm, then 60 bpm from pulse 960, then 240 bpm from 1440.
    const TempoMap map(480, 48000, {{0, 500000}, {960, 1000000}, {1440, 250000}});
    struct Case
    {
        int64_t pulse;
        int64_t sample;
    };
    const Case cases[] = {
        {0, 0},         {480, 24000}, {960, 48000}, {1200, 72000}, {1440, 96000},
        {1920, 108000}, {1, 50},      {961, 48100}, {1441, 96025},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(map.sampleAt(c.pulse), c.sample) << "pulse " << c.pulse;
        EXPECT_EQ(map.pulseAt(c.sample), c.pulse) << "sample " << c.sample;
    }
}

TEST(TempoMap, everyPulseSurvivesTheRoundTripAtCommonRates)
{
    for (int64_t rate : {22050, 44100, 48000, 96000})
    {
        const TempoMap map(96, rate, {{0, 652174}, {100, 333333}, {250, 1200000}});
        for (int64_t p = 0; p < 1000; ++p)
            ASSERT_EQ(map.pulseAt(map.sampleAt(p)), p) << "rate " << rate << " pulse " << p;
    }
}

TEST(TempoMap, aFileWithoutTempoPlaysAt120)
{
    const TempoMap map(480, 44100, {});
    EXPECT_EQ(map.sampleAt(480), 22050);
    EXPECT_DOUBLE_EQ(map.tempoAt(0), 120.0);
}

TEST(TempoMap, aZeroTempoIsSkippedAndTheOpeningTempoStays)
{
    // A damaged file's tempo of 0 at the start left the map empty or starting late.
    struct Case
    {
        std::vector<vxm::barvox::render::TempoChange> changes;
        int64_t pulse;
        int64_t sample;
    };
    const Case cases[] = {
        {{{0, 0}}, 480, 24000},
        {{{0, 0}, {960, 1000000}}, 480, 24000},
        {{{0, 0}, {960, 1000000}}, 1440, 96000},
        {{{0, 1000000}, {480, 0}}, 960, 96000},
    };
    for (const Case& c : cases)
    {
        const TempoMap map(480, 48000, c.changes);
        EXPECT_EQ(map.sampleAt(0), 0);
        EXPECT_EQ(map.sampleAt(c.pulse), c.sample) << "pulse " << c.pulse;
        EXPECT_EQ(map.pulseAt(c.sample), c.pulse) << "sample " << c.sample;
    }
}

TEST(TimeSignatureMap, theLastChangeAtOrBeforeAPulseHolds)
{
    const TimeSignatureMap none({});
    EXPECT_EQ(none.at(1000).numerator, 4);
    EXPECT_EQ(none.at(1000).denominator, 4);

    // 3/4 from 480, and at 960 first 6/8, then 7/8 at the same pulse.
    const TimeSignatureMap map({{480, 3, 4}, {960, 6, 8}, {960, 7, 8}, {1920, 5, 16}});
    struct Case
    {
        int64_t pulse;
        int numerator, denominator;
    };
    const Case cases[] = {{0, 4, 4},   {479, 4, 4},  {480, 3, 4},   {959, 3, 4},
                          {960, 7, 8}, {1919, 7, 8}, {1920, 5, 16}, {1 << 30, 5, 16}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(map.at(c.pulse).numerator, c.numerator) << "pulse " << c.pulse;
        EXPECT_EQ(map.at(c.pulse).denominator, c.denominator) << "pulse " << c.pulse;
    }
}

} // namespace
