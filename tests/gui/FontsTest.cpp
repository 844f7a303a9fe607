// The font helpers: family, size and style of each new description.
#include "framework/gui/Fonts.h"

#include "framework/gui/Toolkit.h"

#include <gtest/gtest.h>

using namespace mfk::gui;

TEST(Fonts, helpers_follow_the_family_chosen_when_they_are_called)
{
    struct Case
    {
        VSTGUI::SharedPointer<VSTGUI::CFontDesc> (*make)(double);
        double size;
        int32_t style;
        bool mono;
    };
    const Case cases[] = {
        {&uiFont, 13, VSTGUI::kNormalFace, false},
        {&uiBoldFont, 15, VSTGUI::kBoldFace, false},
        {&monoFont, 12, VSTGUI::kNormalFace, true},
    };
    for (bool started : {false, true})
    {
        if (started)
            initToolkit(nullptr);
        // Only the test bundle's Fonts folder can give Roboto: this program sees no other font.
        const char* const family = started ? "Roboto" : "Segoe UI";
        for (const auto& c : cases)
        {
            auto font = c.make(c.size);
            ASSERT_TRUE(font);
            EXPECT_EQ(font->getName().getString(), c.mono ? "Consolas" : family);
            EXPECT_DOUBLE_EQ(font->getSize(), c.size);
            EXPECT_EQ(font->getStyle(), c.style);
            // The caller holds the only reference.
            EXPECT_EQ(font->getNbReference(), 1);
        }
    }
    EXPECT_EQ(uiFont(11)->getName().getString(), "Roboto");
    shutdownToolkit();
    EXPECT_EQ(uiFont(11)->getName().getString(), "Segoe UI");
}
