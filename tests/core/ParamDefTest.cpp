#include "TestRows.h"

#include "framework/core/ParamDef.h"
#include "product/BarvoxParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace mfk;
using mfk::test::makeRow;
using vxm::barvox::findParam;
using vxm::barvox::kParams;

namespace
{
const ParamDef& row(uint32_t id)
{
    return *findParam(id);
}
} // namespace

TEST(ParamTable, EveryRowIsValidAndIdsAreUnique)
{
    for (size_t i = 0; i < kParams.size(); ++i)
    {
        EXPECT_TRUE(isRowValid(kParams[i])) << "row " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(kParams[i].id, kParams[j].id);
    }
    EXPECT_EQ(findParam(109), nullptr);
    EXPECT_EQ(findParam(119), nullptr);
    EXPECT_EQ(findParam(129), nullptr);
}

TEST(ParamTable, StepCountsOfTheGroups)
{
    EXPECT_EQ(stepCount(row(100)), 8);
    EXPECT_EQ(stepCount(row(121)), 126);
    EXPECT_EQ(stepCount(row(130)), 9);
    EXPECT_EQ(stepCount(row(120)), 127);
}

TEST(ParamTable, TitlesAndDefaultsFollowTheFootages)
{
    const char* footages[] = {"16'", "5 1/3'", "8'",     "4'", "2 2/3'",
                              "2'",  "1 3/5'", "1 1/3'", "1'"};
    for (int i = 0; i < 9; ++i)
    {
        const auto& a = row(100 + i);
        std::u16string expected = u"A ";
        for (const char* c = footages[i]; *c; ++c)
            expected += static_cast<char16_t>(*c);
        EXPECT_EQ(std::u16string(a.name, a.nameLength), expected);
        EXPECT_EQ(a.defaultValue, i < 3 ? 8.0 : 0.0);
        EXPECT_EQ(row(110 + i).defaultValue, 8.0);
        EXPECT_EQ(row(130 + i).access, ParamAccess::Output);
    }
}

TEST(ParamRules, PlainFromNormalized)
{
    struct Case
    {
        uint32_t id;
        double normalized;
        int32_t plain;
    } cases[] = {
        {100, -0.3, 0},
        {100, 1.7, 8},
        {100, 0.5, 4},
        {121, 0.0, 1},
        {121, 1.0, 127},
        {121, 31.0 / 126, 32},
        {120, 22.0 / 127, 22},
        {130, 0.0, -1},
        {130, 1.0, 8},
        {130, 5.0 / 9, 4},
        {100, std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainFromNormalized(row(c.id), c.normalized), c.plain)
            << "id " << c.id << " at " << c.normalized;
}

TEST(ParamRules, NormalizedFromPlain)
{
    struct Case
    {
        uint32_t id;
        double plain;
        double normalized;
    } cases[] = {
        {100, 4, 0.5},   {123, 32, 31.0 / 126}, {120, 22, 22.0 / 127}, {120, 22.4, 22.0 / 127},
        {120, 200, 1.0}, {130, -1, 0.0},        {130, -5, 0.0},        {130, 8, 1.0},
        {130, 12, 1.0},  {130, 3, 4.0 / 9},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(normalizedFromPlain(row(c.id), c.plain), c.normalized)
            << "id " << c.id << " at " << c.plain;
    EXPECT_EQ(normalizedFromPlain(makeRow(ParamKind::Toggle, 0, 1, 1, 0), 0.5), 1.0);
    EXPECT_EQ(normalizedFromPlain(makeRow(ParamKind::Toggle, 0, 1, 1, 0), 0.49), 0.0);
    EXPECT_TRUE(std::isnan(normalizedFromPlain(row(100), std::nan(""))));
}

TEST(ParamRules, InvalidRows)
{
    char16_t longName[129];
    for (auto& c : longName)
        c = u'x';
    longName[128] = 0;

    ParamDef toggleHalf = makeRow(ParamKind::Toggle, 0, 1, 1, 0.5);
    ParamDef stepZero = makeRow(ParamKind::Stepped, 0, 8, 0, 0);
    ParamDef flat = makeRow(ParamKind::Stepped, 3, 3, 1, 3);
    ParamDef longTitle = makeRow(ParamKind::Continuous, 0, 1, 1, 0);
    longTitle.name = longName;
    longTitle.nameLength = 128;
    ParamDef slot8 = makeRow(ParamKind::CcNumber, 0, 127, 1, 22);
    slot8.catchSlot = 8;
    ParamDef ccOutput = makeRow(ParamKind::CcNumber, 0, 127, 1, 22);
    ccOutput.access = ParamAccess::Output;
    ParamDef badKind = makeRow(static_cast<ParamKind>(4), 0, 1, 1, 0);
    ParamDef nanDefault = makeRow(ParamKind::Continuous, 0, 1, 1, std::nan(""));
    ParamDef unterminated = makeRow(ParamKind::Continuous, 0, 1, 1, 0);
    unterminated.name = u"AB";
    unterminated.nameLength = 1;

    for (const ParamDef* def : {&toggleHalf, &stepZero, &flat, &longTitle, &slot8, &ccOutput,
                                &badKind, &nanDefault, &unterminated})
        EXPECT_FALSE(isRowValid(*def));
    EXPECT_EQ(stepCount(flat), 0);
    EXPECT_TRUE(isRowValid(makeRow(ParamKind::Toggle, 0, 1, 1, 1)));
}
