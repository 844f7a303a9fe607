/*
 * Checks that a parameter value turns into the right text and that typed text turns back into the
 * right value. Fixed tables pin plainValueText and plainValueFromText one direction at a time, and
 * the last test sends values through both and compares the result with the start. The rows below
 * are constants shared by the tests, so the tests can run in any order.
 */
#include "TestRows.h"

#include "framework/core/ParamText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace mfk;
using mfk::test::makeRow;

namespace
{

const ParamDef kBar = makeRow(ParamKind::Stepped, 0, 8, 1, 0);
const ParamDef kIn = makeRow(ParamKind::Stepped, -1, 8, 1, -1);
// A step of 0.25 needs decimals: 1.5 has to show as "1.50", where the whole-step rows show none.
const ParamDef kQuarters = makeRow(ParamKind::Stepped, 0, 2, 0.25, 0);
const ParamDef kCc = makeRow(ParamKind::CcNumber, 0, 127, 1, 22);
const ParamDef kPower = makeRow(ParamKind::Toggle, 0, 1, 1, 0);
const ParamDef kLevel = makeRow(ParamKind::Continuous, -1, 1, 1, 0);
const ParamDef kFrequency = makeRow(ParamKind::Continuous, 20, 20000, 1, 440);

} // namespace

TEST(ParamText, EachKindShowsItsPlainValue)
{
    const struct
    {
        const ParamDef& def;
        double plain;
        const char* text;
    } cases[] = {
        {kBar, 8, "8"},
        {kBar, 0, "0"},
        {kIn, -1, "-1"}, // a product that means something else by it says so itself
        {kQuarters, 1.5, "1.50"},
        {kCc, 22, "22"}, // no conventional name
        {kCc, 7, "7 Volume (MSB)"},
        {kCc, 0, "0 Bank Sel (MSB)"},
        {kCc, 200, "127"},
        {kCc, -3, "0 Bank Sel (MSB)"},
        {kPower, 1, "On"},
        {kPower, 0, "Off"},
        {kLevel, 0.5, "0.5000"},
        {kLevel, -0.00001, "0.0000"}, // never "-0.0000"
        {kFrequency, 440, "440"},
        {kFrequency, 1234.56, "1235"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plainValueText(c.def, c.plain), c.text) << c.text;
}

TEST(ParamText, TypedTextReadsAsANumberOrAsTheTextShown)
{
    const struct
    {
        const ParamDef& def;
        const char* text;
        std::optional<double> plain;
    } cases[] = {
        {kCc, "22", 22.0},
        {kCc, " \t22 \n", 22.0},
        {kCc, "+22", 22.0},
        {kCc, "200", 200.0}, // clamping is the row's conversion's business
        {kCc, "7 Volume (MSB)", 7.0},
        {kCc, "  7 Volume (MSB) ", 7.0},
        {kBar, "4.0", 4.0},
        {kBar, "-2", -2.0},
        {kBar, ".5", 0.5},
        {kPower, "on", 1.0},
        {kPower, "OFF", 0.0},
        {kPower, "1", 1.0},
        {kLevel, "0.5000", 0.5},
        {kCc, "", std::nullopt},
        {kCc, "   ", std::nullopt},
        {kCc, "abc", std::nullopt},
        {kCc, "2x", std::nullopt},
        {kCc, "7 Volume", std::nullopt},
        {kCc, "22 Volume (MSB)", std::nullopt},
        {kCc, "0x10", std::nullopt},
        {kBar, "4,5", std::nullopt}, // a decimal comma is no number here
        {kBar, "+-4", std::nullopt},
        {kBar, "+", std::nullopt},
        {kBar, "nan", std::nullopt},
        {kBar, "inf", std::nullopt},
        {kBar, "-infinity", std::nullopt},
        {kBar, "1e999", std::nullopt},
        {kBar, "On", std::nullopt}, // words only for toggles
    };
    // The comparison is between optionals, so a refused text (nullopt) and a text read as 0 are
    // different results.
    for (const auto& c : cases)
        EXPECT_EQ(plainValueFromText(c.def, c.text), c.plain) << '"' << c.text << '"';
}

TEST(ParamText, TheTextOfEveryPlainValueReadsBackAsThatValue)
{
    // kLevel is missing here because a continuous row has no steps to walk; it gets its own loop
    // below.
    for (const ParamDef* def : {&kBar, &kIn, &kQuarters, &kCc, &kPower})
    {
        const int steps = stepCount(*def);
        for (int k = 0; k <= steps; ++k)
        {
            // The cast keeps k / steps from being an integer division. For kQuarters, k = 6 of 8
            // gives 0.75 and so the plain value 1.5.
            const double plain = plainValue(*def, static_cast<double>(k) / steps);
            const std::string text = plainValueText(*def, plain);
            const std::optional<double> read = plainValueFromText(*def, text);
            // Stops the test on a refused text, since *read on an empty optional is undefined.
            ASSERT_TRUE(read) << text;
            EXPECT_EQ(plainValue(*def, normalizedFromPlain(*def, *read)), plain) << text;
        }
    }
    // A continuous row keeps what its text shows: four decimals across 0..2.
    for (double plain : {-1.0, -0.3333, 0.0, 0.125, 0.9999, 1.0})
    {
        // The samples have at most four decimals, so the text loses nothing and the tolerance
        // covers only floating-point error.
        const std::optional<double> read =
            plainValueFromText(kLevel, plainValueText(kLevel, plain));
        ASSERT_TRUE(read) << plain;
        EXPECT_NEAR(*read, plain, 1e-12);
    }
}
