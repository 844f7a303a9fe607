// The page of the organ and a hardware drawbar controller, worked as a user works it: the fields
// of the input map following the organ's own controllers until set, the choices, Learn drawbars
// with the processor behind it, and that none of it is a host edit.
#include "EditorTestSupport.h"

#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "product/BarvoxSettings.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

using namespace vxm::barvox;
using namespace vxm::barvox::test;
using mfk::gui::Theme;
using mfk::gui::VectorActionButton;

namespace
{

void openOrgan(EditorFixture& f)
{
    ASSERT_TRUE(f.openPage(2, "Organ & controller\u2026", 3));
}

int32_t inputCc(EditorFixture& f, int j)
{
    return f.controller->getSetting(kSettingInputCc + static_cast<uint32_t>(j));
}

bool lit(const VectorActionButton* b)
{
    return b->getStyle() == VectorActionButton::Primary;
}

} // namespace

TEST(OrganPage, inputFieldsShowTheOrgansOwnControllerDimmedUntilSetAndAnEmptyFieldGoesBack)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openOrgan(f);
    auto& page = f.editor->organ;
    for (int j = 0; j < kDrawbars; ++j)
    {
        EXPECT_EQ(page.inputCcs[j]->getIntValue(), kInputCcOrgans) << j;
        EXPECT_EQ(page.inputCcs[j]->shownText(), std::to_string(22 + j)) << j;
    }
    EXPECT_EQ(page.inputChannel->shownText(), "Organ");
    EXPECT_EQ(page.organChannel->shownText(), "1");

    // The organ's own numbers move with "First drawbar CC"; past 119 the organ has none there.
    f.setFromHost(kParamFirstCc, 115);
    f.poll();
    EXPECT_EQ(page.inputCcs[4]->shownText(), "119");
    EXPECT_EQ(page.inputCcs[5]->shownText(), "\u2013");

    struct Case
    {
        const char* name;
        int field;
        const char* typed;
        int32_t expected;
    };
    const Case cases[] = {
        {"a controller of its own", 0, "12", 12},
        {"another drawbar's", 1, "12", 12},
        {"held below the channel mode messages", 2, "200", 119},
        {"a channel mode message", 3, "121", 119},
        {"below the range: the organ's", 4, "-9", kInputCcOrgans},
        {"controller 0", 5, "0", 0},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(f.retype(page.inputCcs[c.field], c.typed)) << c.name;
        EXPECT_EQ(inputCc(f, c.field), c.expected) << c.name;
    }
    f.poll();
    EXPECT_EQ(page.inputCcs[0]->shownText(), "12");
    // Emptied, a field follows the organ again.
    ASSERT_TRUE(f.retype(page.inputCcs[0], ""));
    EXPECT_EQ(inputCc(f, 0), kInputCcOrgans);
    f.poll();
    EXPECT_EQ(page.inputCcs[0]->shownText(), "115");

    ASSERT_TRUE(f.retype(page.inputChannel, "3"));
    ASSERT_TRUE(f.retype(page.organChannel, "2"));
    EXPECT_EQ(f.controller->getSetting(kSettingInputChannel), 3);
    EXPECT_EQ(f.controller->getSetting(kSettingOrganChannel), 2);
    ASSERT_TRUE(f.retype(page.inputChannel, ""));
    EXPECT_EQ(f.controller->getSetting(kSettingInputChannel), 0) << "empty: the organ channel";

    // "Organ's own" takes all nine back.
    f.clickView(page.organsOwn);
    for (int j = 0; j < kDrawbars; ++j)
        EXPECT_EQ(inputCc(f, j), kInputCcOrgans) << j;
    EXPECT_EQ(f.calls().find('P'), std::string::npos) << "no host parameter: " << f.calls();
}

TEST(OrganPage, choiceButtonsSetInputValuesAndCaughtDrawbarsAndShowWhichHolds)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openOrgan(f);
    auto& page = f.editor->organ;
    const struct
    {
        uint32_t id;
        VectorActionButton* button;
        int32_t value;
    } presses[] = {
        {kSettingInputValues, page.inputValuesButtons[2], kInputValuesInverted},
        {kSettingInputValues, page.inputValuesButtons[1], kInputValuesNormal},
        {kSettingCaught, page.caughtButtons[1], kCaughtPlay},
        {kSettingInputValues, page.inputValuesButtons[0], kInputValuesAsOrgan},
        {kSettingCaught, page.caughtButtons[0], kCaughtShow},
    };
    EXPECT_TRUE(lit(page.inputValuesButtons[0]));
    EXPECT_TRUE(lit(page.caughtButtons[0]));
    for (const auto& p : presses)
    {
        f.clickView(p.button);
        EXPECT_EQ(f.controller->getSetting(p.id), p.value);
        f.poll();
        EXPECT_TRUE(lit(p.button)) << p.value;
    }
    EXPECT_EQ(page.inputValuesButtons[0]->getLabel(), "As organ");
    EXPECT_EQ(page.inputValuesButtons[2]->getLabel(), "127 = in");
    EXPECT_EQ(page.caughtButtons[1]->getLabel(), "Play");
    EXPECT_EQ(f.calls(), "");
}

TEST(OrganPage, aStoredChannelModeControllerIsShownMarkedAndNamed)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openOrgan(f);
    auto& page = f.editor->organ;
    EXPECT_EQ(page.channelModeNote->getText(), "");
    // As a state written by hand may hold it.
    f.controller->setSetting(kSettingInputCc + 2, 123);
    f.poll();
    EXPECT_EQ(page.inputCcs[2]->shownText(), "123");
    EXPECT_NE(page.channelModeNote->getText().find("channel mode"), std::string::npos);
    ASSERT_TRUE(f.renderScales("barvox-test-organ-channel-mode"));
    // Glyph pixels of the number, in orange where they are solid.
    const VSTGUI::CRect box = page.inputCcs[2]->getViewSize();
    int orange = 0;
    for (double y = box.top + 6; y < box.bottom - 6; ++y)
        for (double x = box.left + 4; x < box.right - 4; ++x)
        {
            const VSTGUI::CColor p = f.off->pixelAt(VSTGUI::CPoint(x, y));
            orange += std::abs(p.red - Theme::orange.red) +
                          std::abs(p.green - Theme::orange.green) +
                          std::abs(p.blue - Theme::orange.blue) <
                      24;
        }
    EXPECT_GT(orange, 3) << "the number is drawn in orange";
    f.controller->setSetting(kSettingInputCc + 2, 30);
    f.poll();
    EXPECT_EQ(page.channelModeNote->getText(), "");
}

TEST(OrganPage, learnDrawbarsTakesTheControllersDrawbarsInTurnLightingEachAsItIsLearned)
{
    EditorWithProcessor rig;
    ASSERT_TRUE(rig.ok());
    EditorFixture& f = rig.f;
    openOrgan(f);
    auto& page = f.editor->organ;
    EXPECT_EQ(page.learn->getLabel(), "Learn drawbars");
    f.clickView(page.learn);
    EXPECT_TRUE(f.controller->isLearningDrawbars());
    EXPECT_TRUE(lit(page.learn));
    EXPECT_EQ(page.learn->getLabel(), "Listening\u2026 0/9");
    EXPECT_EQ(page.captions[0]->getTextColour(), Theme::accent) << "16' is next";

    // A hardware drawbar controller on MIDI channel 3: its drawbars on 12, 13, 14, then 16' again.
    rig.processor.play(2, 12, 100);
    rig.processor.play(2, 13, 100);
    rig.processor.play(2, 14, 90);
    rig.processor.play(2, 12, 50); // moved again: not learned twice
    f.poll();
    EXPECT_EQ(page.learn->getLabel(), "Listening\u2026 3/9");
    for (int j = 0; j < kDrawbars; ++j)
        EXPECT_EQ(page.inputCcs[j]->getFocusHighlight(), j < 3) << j;
    EXPECT_EQ(page.inputCcs[2]->getIntValue(), 14);
    EXPECT_EQ(page.inputCcs[3]->getIntValue(), kInputCcOrgans);
    EXPECT_EQ(page.captions[3]->getTextColour(), Theme::accent);
    EXPECT_EQ(page.captions[0]->getTextColour(), Theme::textDim);
    EXPECT_EQ(f.controller->getSetting(kSettingInputChannel), 3);
    ASSERT_TRUE(f.renderScales("barvox-test-organ-learning"));

    for (int cc = 15; cc <= 20; ++cc)
        rig.processor.play(2, cc, 64);
    f.poll();
    EXPECT_FALSE(f.controller->isLearningDrawbars()) << "ends after the ninth";
    EXPECT_EQ(page.learn->getLabel(), "Learn drawbars");
    EXPECT_FALSE(lit(page.learn));
    for (int j = 0; j < kDrawbars; ++j)
    {
        EXPECT_EQ(inputCc(f, j), 12 + j) << j;
        EXPECT_FALSE(page.inputCcs[j]->getFocusHighlight()) << j;
    }
    EXPECT_EQ(page.learnNote->getText(), "Learned all nine drawbars on channel 3");
    EXPECT_EQ(f.calls(), "");
    EXPECT_GE(f.handler.dirtyTrue, 1u) << "the project changed";
}

TEST(OrganPage, aSecondPressEscapeOrClosingStopsLearnDrawbarsKeepingWhatItLearned)
{
    struct Case
    {
        const char* name;
        std::function<void(EditorFixture&)> stop;
        bool closes;
    };
    const Case cases[] = {
        {"second press", [](EditorFixture& f) { f.clickView(f.editor->organ.learn); }, false},
        {"Escape", [](EditorFixture& f) { EXPECT_TRUE(f.off->key(VSTGUI::VirtualKey::Escape)); },
         false},
        {"closing the editor",
         [](EditorFixture& f)
         {
             f.off.reset();
             EXPECT_EQ(f.view->removed(), Steinberg::kResultOk);
         },
         true},
    };
    for (const auto& c : cases)
    {
        EditorWithProcessor rig;
        ASSERT_TRUE(rig.ok());
        EditorFixture& f = rig.f;
        openOrgan(f);
        f.clickView(f.editor->organ.learn);
        rig.processor.play(0, 40, 1);
        rig.processor.play(0, 41, 1);
        f.poll();
        c.stop(f);
        EXPECT_FALSE(f.controller->isLearningDrawbars()) << c.name;
        // Nothing more is learned; the two learned stay.
        rig.processor.play(0, 42, 1);
        if (!c.closes)
        {
            f.poll();
            EXPECT_EQ(f.editor->organ.learn->getLabel(), "Learn drawbars") << c.name;
            EXPECT_EQ(f.editor->organ.learnNote->getText(),
                      "Learned 2 of nine drawbars on channel 1; the others are as they were")
                << c.name;
            EXPECT_FALSE(f.off->key(VSTGUI::VirtualKey::Escape))
                << c.name << ": Escape is not taken when nothing listens";
        }
        EXPECT_EQ(inputCc(f, 0), 40) << c.name;
        EXPECT_EQ(inputCc(f, 1), 41) << c.name;
        EXPECT_EQ(inputCc(f, 2), kInputCcOrgans) << c.name;
    }
}

TEST(OrganPage, oneLearnAtATimeTheDrawbarsOrTheMorphController)
{
    EditorWithProcessor rig;
    ASSERT_TRUE(rig.ok());
    EditorFixture& f = rig.f;
    ASSERT_TRUE(f.openPage(0, "Settings\u2026", 1));
    f.clickView(f.editor->settingsExtras.learn);
    ASSERT_TRUE(f.controller->isLearning());
    openOrgan(f);
    f.clickView(f.editor->organ.learn);
    EXPECT_TRUE(f.controller->isLearningDrawbars());
    EXPECT_FALSE(f.controller->isLearning()) << "the morph Learn stopped";
    rig.processor.play(0, 40, 1);
    f.poll();
    EXPECT_EQ(inputCc(f, 0), 40);
    EXPECT_EQ(f.controller->getSetting(kSettingMorphCc), 1);

    ASSERT_TRUE(f.openPage(0, "Settings\u2026", 1));
    f.clickView(f.editor->settingsExtras.learn);
    EXPECT_TRUE(f.controller->isLearning());
    EXPECT_FALSE(f.controller->isLearningDrawbars()) << "Learn drawbars stopped";
    rig.processor.play(0, 41, 1);
    f.poll();
    EXPECT_EQ(f.controller->getSetting(kSettingMorphCc), 41);
    EXPECT_EQ(inputCc(f, 1), kInputCcOrgans);
}

TEST(OrganPage, everyControlSitsInsideThePageWithoutTouchingAnother)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    auto* page = f.editor->getRegistry().pages.at(2);
    std::vector<VSTGUI::CRect> controls;
    page->forEachChild(
        [&](VSTGUI::CView* v)
        {
            if (dynamic_cast<VSTGUI::CControl*>(v))
                controls.push_back(v->getViewSize());
        });
    EXPECT_EQ(controls.size(), 1u + 9 + 1 + 3 + 2 + 2 + 1) << "and the close button";
    for (size_t i = 0; i < controls.size(); ++i)
    {
        VSTGUI::CRect inside = controls[i];
        inside.bound(VSTGUI::CRect(0, 0, 466, 458));
        EXPECT_EQ(inside, controls[i]) << i;
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            VSTGUI::CRect overlap = controls[i];
            overlap.bound(controls[j]);
            EXPECT_TRUE(overlap.isEmpty()) << i << " and " << j;
        }
    }
}
