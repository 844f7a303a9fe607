// The value rules of settings outside the host parameters, and the product's table of them.
#include "framework/core/SettingDef.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace mfk;
using namespace vxm::barvox;

namespace
{
// The numbers after the title are minimum, maximum and default.
constexpr SettingDef kChannel = {141, "Morph channel", 1, 16, 1};
constexpr SettingDef kController = {140, "Morph CC", 0, 127, 1};
constexpr SettingDef kToggle = {143, "Toggle", 0, 1, 0};
} // namespace

TEST(SettingRules, plainValuesTravelAsStepsOfTheRangeAndComeBackRounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The channel row spans 15 steps, so 2.4 / 15 rounds down to step 2, plain 3, and 2.5 / 15
    // rounds up to step 3, plain 4. Input outside 0..1 is held to the ends, and NaN gives the
    // minimum.
    const struct
    {
        const SettingDef& def;
        double normalized;
        int32_t plain;
    } toPlain[] = {
        {kChannel, 0.0, 1},
        {kChannel, 1.0, 16},
        {kChannel, 2.0 / 15, 3},
        {kChannel, 2.4 / 15, 3},
        {kChannel, 2.5 / 15, 4},
        {kChannel, -0.2, 1},
        {kChannel, 1.7, 16},
        {kChannel, nan, 1},
        {kController, 11.0 / 127, 11},
        {kController, 126.6 / 127, 127},
        {kToggle, 0.49, 0},
        {kToggle, 0.5, 1},
    };
    for (const auto& c : toPlain)
        EXPECT_EQ(settingPlain(c.def, c.normalized), c.plain) << c.def.title << " " << c.normalized;

    // The other direction is (plain - min) / (max - min): channel 3 gives 2 / 15. Channels 0 and
    // 40 are held to the range first, giving 0 and 1.
    const struct
    {
        const SettingDef& def;
        int32_t plain;
        double normalized;
    } toNormalized[] = {
        {kChannel, 1, 0.0},  {kChannel, 3, 2.0 / 15},       {kChannel, 16, 1.0}, {kChannel, 0, 0.0},
        {kChannel, 40, 1.0}, {kController, 11, 11.0 / 127}, {kToggle, 1, 1.0},   {kToggle, -3, 0.0},
    };
    for (const auto& c : toNormalized)
        EXPECT_DOUBLE_EQ(settingNormalized(c.def, c.plain), c.normalized)
            << c.def.title << " " << c.plain;

    // Exact equality works for the whole range because settingPlain rounds away the error of the
    // division by 127.
    for (int32_t plain = 0; plain <= 127; ++plain)
        EXPECT_EQ(settingPlain(kController, settingNormalized(kController, plain)), plain);
}

TEST(SettingRules, rowsNeedAnIdBelowTheHiddenParametersATitleAndARangeHoldingTheDefault)
{
    // Ids end at 0xFFFF. A range of one value, such as 1 to 1, is refused, as it has no steps to
    // divide by.
    const struct
    {
        SettingDef def;
        bool valid;
    } cases[] = {
        {{140, "Morph CC", 0, 127, 1}, true}, {{0xFFFF, "X", 0, 1, 0}, true},
        {{0x10000, "X", 0, 1, 0}, false},     {{140, "", 0, 1, 0}, false},
        {{140, nullptr, 0, 1, 0}, false},     {{140, "X", 1, 1, 1}, false},
        {{140, "X", 0, 1, 2}, false},         {{140, "X", 1, 16, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isSettingValid(c.def), c.valid) << c.def.id << " " << c.def.minValue;
}

TEST(SettingRules, everyProductSettingIsValidAndNoneSharesAParameterId)
{
    for (const SettingDef& s : kSettings)
    {
        EXPECT_TRUE(isSettingValid(s)) << s.id;
        // Settings and parameters are both looked up by id, so a shared number would be ambiguous.
        EXPECT_EQ(findParam(s.id), nullptr) << s.id;
    }
}

TEST(SettingRules, aChoiceNamesEveryValueAndATableHoldsEachIdOnceWithinTheCap)
{
    using Choices = std::array<SettingChoice, kMaxChoices>;
    constexpr Choices two = {{{"Off", "off"}, {"On", "on"}}};
    constexpr Choices unnamed = {{{"Off", "off"}, {"", "on"}}};
    constexpr Choices noWord = {{{"Off", "off"}, {"On", nullptr}}};
    const struct
    {
        SettingDef def;
        bool valid;
    } rows[] = {
        {{143, "Toggle", 0, 1, 0, SettingKind::Choice, two}, true},
        {{143, "Toggle", 0, 1, 0, SettingKind::Choice, {}}, false},
        {{143, "Five", 0, 4, 0, SettingKind::Choice, two}, false},
        {{143, "Toggle", 0, 1, 0, SettingKind::Choice, unnamed}, false},
        {{143, "Toggle", 0, 1, 0, SettingKind::Choice, noWord}, false},
        {{140, "CC", 0, 127, 1, SettingKind::Controller}, true},
        {{140, "CC", 0, 128, 1, SettingKind::Controller}, false},
        {{140, "CC", -1, 127, 1, SettingKind::Controller}, true},
        {{140, "CC", -2, 127, 1, SettingKind::Controller}, false},
    };
    for (const auto& c : rows)
        EXPECT_EQ(isSettingValid(c.def), c.valid) << c.def.title << " " << c.def.maxValue;
    EXPECT_STREQ(settingChoice(rows[0].def, 1)->word, "on");
    EXPECT_EQ(settingChoice(rows[0].def, 2), nullptr);
    EXPECT_EQ(settingChoice(kChannel, 1), nullptr);

    const SettingDef distinct[] = {kChannel, kController};
    const SettingDef twice[] = {kChannel, kController, kChannel};
    const SettingDef broken[] = {kChannel, {0x10000, "X", 0, 1, 0}};
    EXPECT_TRUE(isSettingTableValid(distinct, 2));
    EXPECT_FALSE(isSettingTableValid(twice, 3));
    EXPECT_FALSE(isSettingTableValid(broken, 2));
    std::vector<SettingDef> many;
    for (uint32_t id = 200; id < 200 + kMaxSettings + 1; ++id)
        many.push_back({id, "X", 0, 1, 0});
    EXPECT_TRUE(isSettingTableValid(many, kMaxSettings));
    EXPECT_FALSE(isSettingTableValid(many, kMaxSettings + 1));
}

TEST(SettingRules, aControllerSettingNeverTakesAChannelModeMessage)
{
    const SettingDef cc = {140, "Morph CC", 0, 127, 1, SettingKind::Controller};
    for (int32_t v : {0, 1, 119})
        EXPECT_TRUE(isSettingValueUsable(cc, v)) << v;
    for (int32_t v : {120, 123, 127, 128, -1})
        EXPECT_FALSE(isSettingValueUsable(cc, v)) << v;
    // A plain number of the same range takes them all.
    EXPECT_TRUE(isSettingValueUsable({140, "N", 0, 127, 1}, 123));
}
