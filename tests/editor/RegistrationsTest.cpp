// The registration table and the reading of the organists' notation it is written in.
#include "product/Registrations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace vxm::barvox;

TEST(Registrations, notationIsNineDigitsZeroToEightGroupedTwoFourThree)
{
    // The nine digits land in the array in reading order, with the two spaces dropped.
    DrawbarPositions p{};
    ASSERT_TRUE(parseRegistration("83 8000 045", p));
    EXPECT_EQ(p, (DrawbarPositions{8, 3, 8, 0, 0, 0, 0, 4, 5}));

    // Each entry breaks the form in its own way: no spaces, a last group too short or too long, a
    // 9, a doubled space, dashes, a space at either end, a misplaced group break, a letter,
    // nothing at all, and null.
    const char* refused[] = {"888000000",
                             "88 8000 00",
                             "88 8000 0000",
                             "88 8000 009",
                             "88  8000 000",
                             "88-8000-000",
                             "88 8000 000 ",
                             " 88 8000 000",
                             "8 88000 000",
                             "88 80a0 000",
                             "",
                             nullptr};
    for (const char* text : refused)
    {
        DrawbarPositions out{};
        EXPECT_FALSE(parseRegistration(text, out)) << (text ? text : "(null)");
    }
}

TEST(Registrations, tableHoldsAtLeastTwelveDistinctValidRegistrationsUnderDistinctNames)
{
    EXPECT_GE(kRegistrations.size(), 12u);
    std::set<std::string> names, drawbars;
    for (const auto& r : kRegistrations)
    {
        DrawbarPositions p{};
        EXPECT_TRUE(parseRegistration(r.drawbars, p)) << r.name;
        // insert().second is false when the set already holds the name.
        EXPECT_TRUE(names.insert(r.name).second) << r.name;
        // Comparing text is enough, as the strict notation leaves one spelling per setting.
        EXPECT_TRUE(drawbars.insert(r.drawbars).second) << r.drawbars;
    }
}
