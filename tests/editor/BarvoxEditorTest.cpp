// The product editor worked as a user works it, off-screen on a real controller: what each page
// shows, and exactly which edits reach the host for each press, drag and typed number.
#include "EditorTestSupport.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorCCPicker.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "framework/gui/controls/VectorScrollList.h"
#include "framework/gui/controls/VectorVSlider.h"
#include "framework/gui/controls/VectorValueText.h"
#include "product/BarvoxSettings.h"
#include "product/OrganPresets.h"
#include "product/Registrations.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/events.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>

using namespace vxm::barvox;
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using namespace vxm::barvox::test;

namespace
{

// Columns stand 40 apart within a group of three and 48 apart between groups. With bars 40 wide,
// neighbours in a group touch and the groups have a gap of 8.
constexpr double kColumnCentres[kDrawbars] = {103, 143, 183, 231, 271, 311, 359, 399, 439};
// Each manual is 176 high, so manual A covers 74 to 250 and manual B 266 to 442.
constexpr double kManualTop[2] = {74, 266};

double settingsRow(int i)
{
    // Gives the top of row i. Controls in a row are 26 high, which leaves 8 free before the next:
    // row 3 runs from 180 to 206.
    return 78 + 34 * i;
}

void openSettings(EditorFixture& f)
{
    ASSERT_TRUE(f.openPage(0, "Settings\u2026", 1));
}

void openRegistrations(EditorFixture& f)
{
    ASSERT_TRUE(f.openPage(1, "Registrations\u2026", 2));
}

CPoint centreOf(const VSTGUI::CView* view)
{
    return EditorFixture::centreOf(view);
}

void clickView(EditorFixture& f, const VSTGUI::CView* view)
{
    f.clickView(view);
}

bool retype(EditorFixture& f, mfk::gui::VectorNumberField* field, const char* text)
{
    return f.retype(field, text);
}

// Menu rows as the frame lays them out under the menu button: 22 high, separators 9.
double menuRowCentre(int row, int separatorsAbove)
{
    // row counts separators as well. Row 1 with none above it has its centre at 26 + 4 + 22 + 11 =
    // 63; row 4 with one above it at 26 + 4 + 66 + 9 + 11 = 116.
    return 26 + 4 + 22 * (row - separatorsAbove) + 9 * separatorsAbove + 11;
}

} // namespace

TEST(BarvoxEditorMain, drawbarsSitInTheirColumnsBoundToTheirManualsWithCaptionsAndColours)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    // The captions are written as UTF-8 bytes, so the expected text does not depend on the
    // encoding the compiler assumes for the source.
    const char* captions[kDrawbars] = {"16",
                                       "5\xC2\xB9\xE2\x81\x84\xE2\x82\x83",
                                       "8",
                                       "4",
                                       "2\xC2\xB2\xE2\x81\x84\xE2\x82\x83",
                                       "2",
                                       "1\xC2\xB3\xE2\x81\x84\xE2\x82\x85",
                                       "1\xC2\xB9\xE2\x81\x84\xE2\x82\x83",
                                       "1"};
    const CColor colours[kDrawbars] = {
        mfk::gui::Theme::orange, mfk::gui::Theme::orange, mfk::gui::Theme::text,
        mfk::gui::Theme::text,   mfk::gui::Theme::accent, mfk::gui::Theme::text,
        mfk::gui::Theme::accent, mfk::gui::Theme::accent, mfk::gui::Theme::text};
    for (int m = 0; m < 2; ++m)
    {
        auto* button = f.editor->manualButtons[m];
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getViewSize(), CRect(16, kManualTop[m], 72, kManualTop[m] + 176));
        // The drawbars carry their parameter id as tag. The button stands for nine parameters at
        // once and so carries none.
        EXPECT_EQ(button->getTag(), -1);
        for (int j = 0; j < kDrawbars; ++j)
        {
            auto* bar = f.editor->drawbars[m][j];
            ASSERT_NE(bar, nullptr);
            const double x = kColumnCentres[j];
            EXPECT_EQ(bar->getViewSize(), CRect(x - 20, kManualTop[m], x + 20, kManualTop[m] + 176))
                << m << "/" << j;
            EXPECT_EQ(bar->getTag(),
                      static_cast<int32_t>((m ? kParamDrawbarB : kParamDrawbarA) + j));
            // Eight steps make nine positions, 0 to 8.
            EXPECT_EQ(bar->getStepCount(), 8);
            EXPECT_EQ(bar->getTitle(), captions[j]);
        }
    }
    // The thumb of every drawbar is drawn in its column's colour.
    ASSERT_TRUE(f.render("barvox-test-main"));
    for (int m = 0; m < 2; ++m)
        for (int j = 0; j < kDrawbars; ++j)
        {
            auto* bar = f.editor->drawbars[m][j];
            // The thumb's height comes from the bar itself because it moves with the value: by
            // default some bars of manual A stand at 8 and others at 0.
            const CColor seen = f.off->pixelAt(CPoint(kColumnCentres[j], bar->getThumbY()));
            EXPECT_TRUE(sameColour(seen, colours[j])) << m << "/" << j;
        }
    for (int j = 0; j < kDrawbars; ++j)
    {
        auto* in = f.editor->inTexts[j];
        const double x = kColumnCentres[j];
        // The displays share the drawbars' columns and end at 62, 12 above manual A.
        EXPECT_EQ(in->getViewSize(), CRect(x - 20, 38, x + 20, 62));
        EXPECT_EQ(in->getTag(), static_cast<int32_t>(kParamIn + j));
    }
    // Manual A's defaults (8, 8, 8, 0, ...) as slider values: plain 8 is 1.0, plain 0 is 0.0.
    EXPECT_FLOAT_EQ(f.editor->drawbars[0][0]->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(f.editor->drawbars[0][3]->getValue(), 0.0f);
}

TEST(BarvoxEditorMain, inRowShowsADashForNothingCaughtAndThePositionOtherwise)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    for (int j = 0; j < kDrawbars; ++j)
        EXPECT_EQ(f.editor->inTexts[j]->getText(), "\xE2\x80\x93") << j;

    // Covers both ends of the range, -1 and 8, with 0 among them: a caught position 0 has to read
    // "0" and not the dash.
    const int caught[kDrawbars] = {-1, 0, 1, 2, 3, 4, 5, 8, -1};
    for (int j = 0; j < kDrawbars; ++j)
        f.setFromHost(kParamIn + j, caught[j]);
    // The displays take over the host's values in the poll, so the texts are compared after it.
    f.poll();
    for (int j = 0; j < kDrawbars; ++j)
        EXPECT_EQ(f.editor->inTexts[j]->getText(),
                  caught[j] < 0 ? std::string("\xE2\x80\x93") : std::to_string(caught[j]))
            << j;

    // Values a display can be handed that no position maps to.
    struct Case
    {
        double v;
        const char* text;
    };
    // inText takes the normalized value, with nine steps from -1 to 8. 0.05 is 0.45 of a step and
    // rounds to -1, the dash; 0.06 is 0.54 of a step and rounds to position 0. Values past the
    // ends are held to them, and NaN gives the dash.
    const Case odd[] = {{-0.5, "\xE2\x80\x93"},
                        {1.7, "8"},
                        {0.05, "\xE2\x80\x93"},
                        {0.06, "0"},
                        {std::numeric_limits<double>::quiet_NaN(), "\xE2\x80\x93"}};
    for (const auto& c : odd)
        EXPECT_EQ(BarvoxEditor::inText(c.v), c.text) << c.v;
}

TEST(BarvoxEditorMain, manualButtonCopiesExactlyTheCaughtDrawbarsEachAsItsOwnEdit)
{
    struct Case
    {
        const char* name;
        int manual;
        int caught[kDrawbars]; // -1: nothing caught
        const char* edits;
    };
    const Case cases[] = {
        {"nothing caught", 1, {-1, -1, -1, -1, -1, -1, -1, -1, -1}, ""},
        {"8' and 4' into B",
         1,
         {-1, -1, 5, 0, -1, -1, -1, -1, -1},
         "B112 P112=0.625 B113 P113=0 E112 E113"},
        // Manual A holds 8, 8, 8, 0, 0, ...: equal positions are left alone.
        {"only what differs into A",
         0,
         {8, 3, 8, 0, 0, 7, -1, -1, 1},
         "B101 P101=0.375 B105 P105=0.875 B108 P108=0.125 E101 E105 E108"},
    };
    for (const auto& c : cases)
    {
        EditorFixture f;
        ASSERT_TRUE(f.ok());
        for (int j = 0; j < kDrawbars; ++j)
            f.setFromHost(kParamIn + j, c.caught[j]);
        const uint32_t first = c.manual ? kParamDrawbarB : kParamDrawbarA;
        double before[kDrawbars];
        for (int j = 0; j < kDrawbars; ++j)
            before[j] = f.plain(first + j);

        clickView(f, f.editor->manualButtons[c.manual]);
        f.endHold();
        EXPECT_EQ(f.calls(), c.edits) << c.name;
        for (int j = 0; j < kDrawbars; ++j)
            EXPECT_EQ(f.plain(first + j), c.caught[j] < 0 ? before[j] : c.caught[j])
                << c.name << " drawbar " << j;
        // The other manual is untouched.
        const uint32_t other = c.manual ? kParamDrawbarA : kParamDrawbarB;
        for (int j = 0; j < kDrawbars; ++j)
            EXPECT_EQ(f.plain(other + j), findParam(other + j)->defaultValue);

        f.poll();
        for (int j = 0; j < kDrawbars; ++j)
            EXPECT_FLOAT_EQ(f.editor->drawbars[c.manual][j]->getValue(),
                            static_cast<float>(f.plain(first + j) / 8.0));

        f.clearCalls();
        clickView(f, f.editor->manualButtons[c.manual]);
        f.endHold();
        EXPECT_EQ(f.calls(), "") << c.name << ": a second press has nothing left to copy";
    }
}

TEST(BarvoxEditorMain, readOnlyInDisplaysNeverSendEdits)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    f.setFromHost(kParamIn + 2, 4);
    f.poll();
    // Tries the four ways a control can be worked: click, drag, wheel and key. The Up key goes to
    // whatever has the focus, so a display that took focus from the click would be caught by it.
    for (auto* in : f.editor->inTexts)
    {
        const CPoint c = centreOf(in);
        f.click(c.x, c.y);
        f.drag(c.x, c.y, c.x, c.y - 30);
        f.wheel(c.x, c.y, 1);
        f.off->key(VSTGUI::VirtualKey::Up);
        EXPECT_FALSE(in->getMouseEnabled());
        EXPECT_FALSE(in->wantsFocus());
    }
    // Looked at once after the loop: an edit from any of the nine displays would still be in the
    // list.
    EXPECT_EQ(f.calls(), "");
    EXPECT_EQ(f.plain(kParamIn + 2), 4);
}

TEST(BarvoxEditorMain, theTitleStripShowsTheMorphAndTheOrgansRegistrationWhileTheMainPageIsShown)
{
    EditorWithProcessor rig;
    ASSERT_TRUE(rig.ok());
    EditorFixture& f = rig.f;
    auto* status = f.editor->morphStatus.label;
    ASSERT_NE(status, nullptr);
    const std::string dash = "\u2013", dot = " \u00B7 ";
    EXPECT_EQ(status->getText(), "Morph " + dash + dot + dash + dash + " " + dash + dash + dash +
                                     dash + " " + dash + dash + dash);

    // The wheel halfway: A's 88 8000 000 crossfaded into B's 88 8888 888.
    rig.processor.play(0, 1, 64);
    f.poll();
    EXPECT_EQ(status->getText(), "Morph 64" + dot + "88 8444 444");
    ASSERT_TRUE(f.renderScales("barvox-test-main-status"));
    // Left of the menu button, right of the title, inside the title strip.
    const CRect r = status->getViewSize();
    EXPECT_LE(r.right, 436);
    EXPECT_GE(r.left, 110);
    EXPECT_LE(r.bottom, 30);

    // Unchanged, a poll paints nothing.
    f.poll();
    EXPECT_TRUE(f.off->getDirtyRect().isEmpty());

    // Another page in front: the processor is not asked.
    openSettings(f);
    rig.processor.play(0, 1, 127);
    f.poll();
    EXPECT_EQ(f.controller->organStatus().morph, 64);
    f.editor->showPage(0);
    f.poll();
    EXPECT_EQ(status->getText(), "Morph 127" + dot + "88 8888 888");

    const struct
    {
        OrganStatus status;
        int channel;
        const char* text;
    } texts[] = {
        {{{0, 1, 2, 3, 4, 5, 6, 7, 8}, 0}, 1, "Morph 0 \u00B7 01 2345 678"},
        {{{8, -1, 8, -1, -1, -1, -1, -1, -1}, -1},
         2,
         "Channel 2 \u00B7 Morph \u2013 \u00B7 8\u2013 8\u2013\u2013\u2013 "
         "\u2013\u2013\u2013"},
        {{{8, 8, 8, 0, 0, 0, 0, 0, 0}, 127}, 16, "Channel 16 \u00B7 Morph 127 \u00B7 88 8000 000"},
    };
    for (const auto& t : texts)
        EXPECT_EQ(MorphStatus::text(t.status, t.channel), t.text);
}

TEST(BarvoxEditorSettings, typedRangeStartsAreHeldStrictlyBetweenTheirNeighbours)
{
    struct Case
    {
        const char* name;
        // Left as {} the array is all zeros, which the loop below reads as a request for the
        // default starts.
        int stored[kRangeStarts]; // set first, as automation or a loaded state would
        int field;                // 1..8
        const char* typed;
        int expected; // the start afterwards
    };
    const int defaults[kRangeStarts] = {1, 16, 32, 48, 64, 80, 96, 112};
    // A start is held to at least one above its lower neighbour and one below its upper one: 20 in
    // field 1 becomes 15 because field 2 holds 16. In the case stored out of order, 10 then 5, the
    // second start counts as 11, one above the first, so field 3 is held to 12; merely sorting the
    // two would give 11.
    const Case cases[] = {
        {"above its upper neighbour", {}, 1, "20", 15},
        {"below 1", {}, 1, "0", 1},
        {"far above 127", {}, 8, "200", 127},
        {"just above its lower neighbour", {}, 8, "97", 97},
        {"on its lower neighbour", {}, 8, "96", 97},
        {"between the ordered neighbours", {10, 5, 32, 48, 64, 80, 96, 112}, 3, "3", 12},
        {"does not parse", {}, 4, "4x", 48},
    };
    for (const auto& c : cases)
    {
        EditorFixture f;
        ASSERT_TRUE(f.ok());
        // A start of 0 is outside the range 1 to 127, so a zero in front can mark a case without
        // starts of its own.
        const bool custom = c.stored[0] != 0;
        for (int n = 0; n < kRangeStarts; ++n)
            f.setFromHost(kParamRangeStart + n, custom ? c.stored[n] : defaults[n]);
        openSettings(f);
        // Brings the fields up to the starts just set before one of them is opened for typing.
        f.poll();
        auto* field = f.editor->rangeFields[c.field - 1];
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(retype(f, field, c.typed)) << c.name;
        EXPECT_EQ(f.plain(kParamRangeStart + c.field - 1), c.expected) << c.name;
        const int before = custom ? c.stored[c.field - 1] : defaults[c.field - 1];
        const std::string id = std::to_string(kParamRangeStart + c.field - 1);
        // When the held or refused number leaves the start as it was, a performed value must be
        // missing. Only P is searched for, so an empty begin and end pair would be accepted here.
        if (c.expected == before)
            EXPECT_EQ(f.calls().find("P" + id), std::string::npos) << c.name << ": " << f.calls();
        else
        {
            // One edit bracket around the change.
            const std::string calls = f.calls();
            // rfind with position 0 asks whether the text starts with the begin of this id.
            // Together with the end at the tail, it ties the whole list of calls to this one
            // field.
            EXPECT_EQ(calls.rfind("B" + id, 0), 0u) << c.name << ": " << calls;
            EXPECT_EQ(calls.substr(calls.size() - id.size() - 1), "E" + id) << calls;
        }
    }
    // The filter itself, on the default starts, for the two ends of the range.
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    // The first argument is the field number counted from 1, the second the wanted start. Fields 1
    // and 8 lack a neighbour on one side, where the limits 1 and 127 take its place; 40 fits
    // between 32 and 64 and passes unchanged.
    EXPECT_EQ(f.editor->constrainRangeStart(1, -1000), 1);
    EXPECT_EQ(f.editor->constrainRangeStart(8, 1000), 127);
    EXPECT_EQ(f.editor->constrainRangeStart(4, 40), 40);
}

TEST(BarvoxEditorSettings, presetButtonsSetTheEightStartsAsEightEditsShownWithinOnePoll)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openSettings(f);
    auto* blue = f.editor->presetButtons[2];
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getViewSize(), CRect(186, settingsRow(3), 296, settingsRow(3) + 26));
    clickView(f, blue);
    EXPECT_EQ(f.editor->rangeFields[0]->getIntValue(), 1) << "fields follow the poll only";
    f.endHold();

    // "Blue 3": starts 8, 24 ... 120 of 1..127, each its own gesture.
    const int starts[kRangeStarts] = {8, 24, 40, 56, 72, 88, 104, 120};
    EXPECT_EQ(f.calls(), "B121 P121=0.05556 B122 P122=0.1825 B123 P123=0.3095 B124 P124=0.4365 "
                         "B125 P125=0.5635 B126 P126=0.6905 B127 P127=0.8175 B128 P128=0.9444 "
                         "E121 E122 E123 E124 E125 E126 E127 E128");
    for (int i = 0; i < kRangeStarts; ++i)
        EXPECT_EQ(f.plain(kParamRangeStart + i), starts[i]);

    f.poll();
    for (int i = 0; i < kRangeStarts; ++i)
        EXPECT_EQ(f.editor->rangeFields[i]->getIntValue(), starts[i]) << i;

    // "B-3 X" and "B-3 V" give the same starts; an index past the table does nothing.
    const int b3[kRangeStarts] = {15, 29, 43, 57, 71, 85, 99, 113};
    for (int button : {0, 3})
    {
        clickView(f, f.editor->presetButtons[2]);
        clickView(f, f.editor->presetButtons[button]);
        for (int i = 0; i < kRangeStarts; ++i)
            EXPECT_EQ(f.plain(kParamRangeStart + i), b3[i]) << "button " << button << ", " << i;
    }
    f.clearCalls();
    f.editor->applyCcPreset(4);
    f.editor->applyCcPreset(-1);
    EXPECT_EQ(f.calls(), "");
}

TEST(BarvoxEditorSettings, ccPickerEditsFirstDrawbarCcInOneBracket)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openSettings(f);
    auto* picker = f.editor->ccPicker;
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getCC(), 22);
    const CPoint c = centreOf(picker);
    f.drag(c.x, c.y, c.x, c.y - 20);
    // The new number is read from the picker and not fixed, so the test does not depend on how
    // many pixels make one step. What counts is that it rose and that the parameter agrees with
    // it.
    const int cc = picker->getCC();
    EXPECT_GT(cc, 22);
    EXPECT_EQ(f.plain(kParamFirstCc), cc);

    const std::string calls = f.calls();
    EXPECT_EQ(calls.rfind("B120 ", 0), 0u) << calls;
    EXPECT_EQ(calls.substr(calls.size() - 5), " E120") << calls;
    // The checks on the first and last call would also accept several brackets in a row, so begins
    // and ends are counted too. How many values are performed in between is left open.
    size_t begins = 0, ends = 0;
    for (const auto& call : f.handler.calls)
    {
        EXPECT_EQ(call.id, kParamFirstCc);
        begins += call.kind == mfk::host::ComponentHandler::Call::Begin;
        ends += call.kind == mfk::host::ComponentHandler::Call::End;
    }
    EXPECT_EQ(begins, 1u);
    EXPECT_EQ(ends, 1u);
}

TEST(BarvoxEditorSettings, rowZeroReadsAFixedZeroAndThePageClosesBackToTheMain)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openSettings(f);
    // Only the eight starts are number fields; the row-0 "0" is a label no click edits.
    for (int i = 0; i < kRangeStarts; ++i)
        EXPECT_EQ(f.editor->rangeFields[i]->getViewSize(),
                  CRect(76, settingsRow(i + 1), 132, settingsRow(i + 1) + 26));
    // 104 is the middle of the fields' column, 76 to 132, and 13 is half a row: the place where a
    // field would be hit if row 0 had one.
    f.click(104, settingsRow(0) + 13);
    EXPECT_EQ(f.calls(), "");
    f.click(445, 15); // the page's close button
    EXPECT_EQ(f.editor->getCurrentPage(), 0);
}

TEST(BarvoxEditorRegistrations, menuOpensThePageInTwoClicksAndTheScalesFollowTheItems)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    const auto& items = f.editor->getRegistry().menuItems;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].title, "Settings\u2026");
    EXPECT_EQ(items[1].title, "Registrations\u2026");
    EXPECT_EQ(items[2].title, "Organ & controller\u2026");

    f.click(445, 15);
    f.click(456, menuRowCentre(1, 0));
    EXPECT_EQ(f.editor->getCurrentPage(), 2);
    f.click(445, 15); // the page's close button
    EXPECT_EQ(f.editor->getCurrentPage(), 0);

    // Rows: the three items, a separator, then 100, 150 and 200 %.
    f.click(445, 15);
    f.click(456, menuRowCentre(5, 1));
    EXPECT_EQ(f.editor->getUserScale(), 1.5);
    EXPECT_EQ(f.controller->editorScale, 1.5);
    EXPECT_EQ(f.editor->getCurrentPage(), 0);
}

TEST(BarvoxEditorRegistrations, setButtonsPutExactlyTheirDigitsOnTheirManualOneEditPerChange)
{
    // From the default manuals (A 88 8000 000, B 88 8888 888).
    struct Case
    {
        const char* name;
        int manual;
        const char* edits;
    };
    const Case literal[] = {
        {"Jazz comping", 0, ""},
        {"Jazz comping", 1,
         "B113 P113=0 B114 P114=0 B115 P115=0 B116 P116=0 B117 P117=0 B118 P118=0 E113 E114 E115 "
         "E116 E117 E118"},
        {"Stopped flute", 0,
         "B100 P100=0 B101 P101=0 B102 P102=0.625 B103 P103=0.375 B104 P104=0.25 E100 E101 E102 "
         "E103 E104"},
    };
    for (const auto& c : literal)
    {
        EditorFixture f;
        ASSERT_TRUE(f.ok());
        openRegistrations(f);
        size_t k = 0;
        while (k < kRegistrations.size() && std::string(kRegistrations[k].name) != c.name)
            ++k;
        ASSERT_LT(k, kRegistrations.size()) << c.name;
        clickView(f, f.editor->registrations.setButtons[k][c.manual]);
        f.endHold();
        EXPECT_EQ(f.calls(), c.edits) << c.name << " on " << c.manual;
    }

    // Every registration on either manual, each pressed after the one before: the manual
    // holds its digits, each changed drawbar is one gesture of its own that ends after the
    // hold, the other manual and the unchanged drawbars hear nothing, and a second press sends
    // nothing.
    for (int m = 0; m < 2; ++m)
    {
        EditorFixture f;
        ASSERT_TRUE(f.ok());
        openRegistrations(f);
        const uint32_t first = m ? kParamDrawbarB : kParamDrawbarA;
        const Positions other = manualOf(f, 1 - m);
        for (size_t k = 0; k < kRegistrations.size(); ++k)
        {
            const Positions before = manualOf(f, m);
            const Positions wanted = digitsOf(kRegistrations[k].drawbars);
            std::string expected, ends;
            for (int j = 0; j < kDrawbars; ++j)
                if (wanted[j] != before[j])
                {
                    char call[64];
                    const unsigned id = first + j;
                    std::snprintf(call, sizeof call, "B%u P%u=%.4g ", id, id, wanted[j] / 8.0);
                    expected += call;
                    ends += "E" + std::to_string(id) + " ";
                }
            expected += ends;
            if (!expected.empty())
                expected.pop_back();
            f.clearCalls();
            clickView(f, f.editor->registrations.setButtons[k][m]);
            f.endHold();
            EXPECT_EQ(f.calls(), expected) << kRegistrations[k].name << " on " << m;
            EXPECT_EQ(manualOf(f, m), wanted) << kRegistrations[k].name;
            EXPECT_EQ(manualOf(f, 1 - m), other) << kRegistrations[k].name;
            f.clearCalls();
            clickView(f, f.editor->registrations.setButtons[k][m]);
            f.endHold();
            EXPECT_EQ(f.calls(), "") << kRegistrations[k].name << " pressed again";
        }
    }
}

TEST(BarvoxEditorRegistrations, theRegistrationAManualHoldsIsMarkedOnItsButtonFromThePoll)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openRegistrations(f);
    const auto& buttons = f.editor->registrations.setButtons;
    // The first index is the row of the table, the second the manual. The mark is nothing more
    // than the button's Primary style.
    const auto chosen = [&](size_t k, int m)
    { return buttons[k][m]->getStyle() == mfk::gui::VectorActionButton::Primary; };
    // The defaults: A is "Jazz comping" (row 1), B "Full organ" (row 0); nothing else is.
    for (size_t k = 0; k < kRegistrations.size(); ++k)
    {
        // Asking every row, and not just the two expected ones, also finds a second button marked
        // for the same digits.
        EXPECT_EQ(chosen(k, 0), k == 1) << k;
        EXPECT_EQ(chosen(k, 1), k == 0) << k;
    }
    // Automation puts "Ballad" (row 3) on A; the page shows it once the poll has seen it.
    setManualFromHost(f, 0, digitsOf(kRegistrations[3].drawbars));
    // The change has reached the controller but not the page: until the poll, the old mark stays.
    EXPECT_TRUE(chosen(1, 0));
    f.poll();
    EXPECT_FALSE(chosen(1, 0));
    EXPECT_TRUE(chosen(3, 0));
    EXPECT_TRUE(chosen(0, 1));
    ASSERT_TRUE(f.render("barvox-test-registrations"));
    // 14 to the left of the centre lands beside the row's label, on plain fill, so the exact
    // colour can be compared.
    EXPECT_TRUE(sameColour(f.off->pixelAt(centreOf(buttons[3][0]) + CPoint(-14, 0)),
                           mfk::gui::Theme::primaryFill));
    EXPECT_TRUE(sameColour(f.off->pixelAt(centreOf(buttons[1][0]) + CPoint(-14, 0)),
                           mfk::gui::Theme::buttonFill));
}

TEST(BarvoxEditorRegistrations, copiesAndSwapEditOnlyTheDrawbarsThatDiffer)
{
    // Manual A at its default 88 8000 000, B at 83 8000 004.
    const Positions b = {8, 3, 8, 0, 0, 0, 0, 0, 4};
    const Positions a = {8, 8, 8, 0, 0, 0, 0, 0, 0};
    struct Case
    {
        const char* name;
        int button; // 0 copy A to B, 1 copy B to A, 2 swap
        const char* edits;
        Positions a, b; // afterwards
    };
    const Case cases[] = {
        {"copy A to B", 0, "B111 P111=1 B118 P118=0 E111 E118", a, a},
        {"copy B to A", 1, "B101 P101=0.375 B108 P108=0.5 E101 E108", b, b},
        {"swap", 2, "B101 P101=0.375 B108 P108=0.5 B111 P111=1 B118 P118=0 E101 E108 E111 E118", b,
         a},
    };
    for (const auto& c : cases)
    {
        EditorFixture f;
        ASSERT_TRUE(f.ok());
        setManualFromHost(f, 1, b);
        openRegistrations(f);
        auto& page = f.editor->registrations;
        mfk::gui::VectorActionButton* buttons[] = {page.copyAToB, page.copyBToA, page.swap};
        clickView(f, buttons[c.button]);
        f.endHold();
        EXPECT_EQ(f.calls(), c.edits) << c.name;
        EXPECT_EQ(manualOf(f, 0), c.a) << c.name;
        EXPECT_EQ(manualOf(f, 1), c.b) << c.name;
        // The manuals are equal after a copy: again, it has nothing to do; a swap swaps back.
        f.clearCalls();
        clickView(f, buttons[c.button]);
        f.endHold();
        if (c.button < 2)
            EXPECT_EQ(f.calls(), "") << c.name;
        else
        {
            EXPECT_EQ(manualOf(f, 0), a);
            EXPECT_EQ(manualOf(f, 1), b);
        }
    }
}

// Runs fn with the frame's draw context when the frame is rendered: text measured as drawn.
class ContextProbe : public VSTGUI::CView
{
public:
    // One pixel in the corner is enough: the view has to lie inside the frame and not be empty to
    // be drawn along with it.
    explicit ContextProbe(std::function<void(VSTGUI::CDrawContext*)> fn)
        : CView(CRect(0, 0, 1, 1)), fn(std::move(fn))
    {
    }
    void draw(VSTGUI::CDrawContext* context) override
    {
        fn(context);
        // The override does not call the base class, so it has to mark the view as drawn itself.
        setDirty(false);
    }

private:
    std::function<void(VSTGUI::CDrawContext*)> fn;
};

// The toolkit draws the arrows, which the bundled faces lack; a face the system substitutes
// would draw them differently on each system, or as a box (DirectWrite).
TEST(BarvoxEditorRegistrations, copyAndSwapButtonsShowTheirExactLabelsWithTheArrowsDrawn)
{
    struct Case
    {
        const char* label;
        const char* before; // the text left of the arrow
        const char* arrow;
        bool headLeft, headRight;
    };
    const Case cases[] = {
        {"Copy A \u2192 B", "Copy A ", "\u2192", false, true},
        {"Copy B \u2192 A", "Copy B ", "\u2192", false, true},
        {"Swap A \u2194 B", "Swap A ", "\u2194", true, true},
    };
    for (const int percent : {100, 200})
    {
        // Views are laid out in unscaled units while the picture is read in device pixels; this
        // factor leads from one to the other. At 200 % one unit is two pixels.
        const double zoom = percent / 100.0;
        EditorFixture f(zoom);
        ASSERT_TRUE(f.ok());
        openRegistrations(f);
        auto& page = f.editor->registrations;
        mfk::gui::VectorActionButton* buttons[] = {page.copyAToB, page.copyBToA, page.swap};
        double left[3], width[3];
        // The lambda fills left and width by reference while the frame is drawn, so they hold
        // nothing usable before render has returned.
        auto* probe = new ContextProbe(
            [&](VSTGUI::CDrawContext* ctx)
            {
                auto font = mfk::gui::uiFont(mfk::gui::kTextSize);
                for (int i = 0; i < 3; ++i)
                {
                    const double all = mfk::gui::textWidth(ctx, cases[i].label, font);
                    // The label is centred on the button, so it begins half its width left of the
                    // centre. The arrow follows after the width of the text in front of it.
                    left[i] = centreOf(buttons[i]).x - all / 2 +
                              mfk::gui::textWidth(ctx, cases[i].before, font);
                    width[i] = mfk::gui::textWidth(ctx, cases[i].arrow, font);
                }
            });
        f.editor->getFrame()->addView(probe);
        ASSERT_TRUE(f.render("barvox-test-arrows-" + std::to_string(percent)));
        // Takes the probe out again once it has measured, so that no later drawing calls a lambda
        // whose references may have ended. The frame owned the view from addView on, so there is
        // nothing to delete here.
        f.editor->getFrame()->removeView(probe);

        // Lets each channel be off by 3, so a solid stroke counts even if its colour was slightly
        // rounded, while blended edge pixels mostly do not.
        const auto isText = [](const CColor& p)
        {
            const CColor& t = mfk::gui::Theme::text;
            return std::abs(p.red - t.red) <= 3 && std::abs(p.green - t.green) <= 3 &&
                   std::abs(p.blue - t.blue) <= 3;
        };
        const auto isFill = [](const CColor& p)
        { return sameColour(p, mfk::gui::Theme::buttonFill); };
        for (int i = 0; i < 3; ++i)
        {
            SCOPED_TRACE(std::string(cases[i].label) + " at " + std::to_string(percent));
            EXPECT_EQ(buttons[i]->getLabel(), cases[i].label);
            // The arrow's cell in device pixels, over the button body's height.
            const int x0 = static_cast<int>(std::ceil(left[i] * zoom));
            const int x1 = static_cast<int>((left[i] + width[i]) * zoom);
            const CRect body = buttons[i]->getViewSize();
            // Two units are left off at the top and bottom to keep the button's edge out of the
            // search.
            const int y0 = static_cast<int>((body.top + 2) * zoom);
            const int y1 = static_cast<int>((body.bottom - 2) * zoom);
            // Rows with text colour, and the most of it in one row: the shaft.
            int shaftRow = -1, shaftLength = 0, inkTop = y1, inkBottom = y0;
            // inkTop starts at the bottom and inkBottom at the top, so the first inked pixel sets
            // both. The loop goes row by row because the shaft is horizontal and shows up as the
            // longest row.
            for (int y = y0; y < y1; ++y)
            {
                int length = 0;
                for (int x = x0; x < x1; ++x)
                {
                    const CColor p = f.off->pixel(x, y);
                    length += isText(p);
                    // Anything that is not exact fill counts as ink, blended edges included, so
                    // the band measured is the arrow's full height; the length counts near-text
                    // colour alone.
                    if (!isFill(p))
                    {
                        inkTop = std::min(inkTop, y);
                        // One past the row, so that inkBottom - inkTop is the number of rows.
                        inkBottom = std::max(inkBottom, y + 1);
                    }
                }
                // With rows of equal length the uppermost is kept. shaftRow stays at -1 if no
                // pixel had the text colour.
                if (length > shaftLength)
                {
                    shaftLength = length;
                    shaftRow = y;
                }
            }
            ASSERT_GE(shaftRow, 0) << "no text colour where the arrow goes";
            EXPECT_GE(shaftLength, 0.6 * (x1 - x0)) << "the shaft, solid text colour";
            // All of it in a band around the shaft, well below the capitals' height.
            EXPECT_LE(inkBottom - inkTop, 0.45 * mfk::gui::kTextSize * zoom);
            // A head is several times as tall as the shaft, also in solid text colour.
            const auto tallest = [&](int from, int to)
            {
                int most = 0;
                for (int x = from; x < to; ++x)
                {
                    int run = 0;
                    for (int y = y0; y < y1; ++y)
                        run += isText(f.off->pixel(x, y));
                    most = std::max(most, run);
                }
                return most;
            };
            // Two fifths of the cell at each end are searched for a head, which leaves the middle
            // fifth out. A cell 20 pixels wide gives 8 columns on either side.
            const int reach = (x1 - x0) * 2 / 5;
            // The single column in the middle crosses the shaft alone, so its count is the shaft's
            // thickness.
            const int shaft = tallest((x0 + x1) / 2, (x0 + x1) / 2 + 1);
            // A head must be taller than twice the shaft: at least 3 pixels for a shaft of 1, 5
            // for a shaft of 2. Comparing with the expected flag also fails a head at an end that
            // should have none.
            EXPECT_EQ(tallest(x0, x0 + reach) >= 2 * shaft + 1, cases[i].headLeft) << shaft;
            EXPECT_EQ(tallest(x1 - reach, x1) >= 2 * shaft + 1, cases[i].headRight) << shaft;
        }
    }
}

TEST(BarvoxEditorSettings, organPresetSetsFirstCcStartsAndDrawbarValuesAsOneGroupOfEdits)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openSettings(f);
    auto& extras = f.editor->settingsExtras;
    auto* button = extras.organPresetButtons[0];
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getLabel(), "setBfree");
    EXPECT_EQ(button->getViewSize(), CRect(186, settingsRow(5), 296, settingsRow(5) + 26));
    const size_t dirty = f.handler.dirtyTrue;
    clickView(f, button);
    f.endHold();
    // The gestures begin within the group and end after the hold.
    EXPECT_EQ(f.calls(), "[ B120 P120=0.5512 B121 P121=0.05556 B122 P122=0.1825 B123 P123=0.3095 "
                         "B124 P124=0.4365 B125 P125=0.5635 B126 P126=0.6905 B127 P127=0.8175 "
                         "B128 P128=0.9444 ] E120 E121 E122 E123 E124 E125 E126 E127 E128");
    EXPECT_EQ(f.controller->getSetting(kSettingDrawbarValues), kDrawbarValuesInverted);
    EXPECT_GT(f.handler.dirtyTrue, dirty);
    EXPECT_EQ(f.plain(kParamFirstCc), 70);

    f.poll();
    EXPECT_EQ(f.editor->ccPicker->getCC(), 70);
    const int blue3[kRangeStarts] = {8, 24, 40, 56, 72, 88, 104, 120};
    for (int i = 0; i < kRangeStarts; ++i)
        EXPECT_EQ(f.editor->rangeFields[i]->getIntValue(), blue3[i]) << i;
    EXPECT_EQ(extras.drawbarValuesButtons[1]->getStyle(), mfk::gui::VectorActionButton::Primary);
    EXPECT_EQ(extras.drawbarValuesButtons[0]->getStyle(), mfk::gui::VectorActionButton::Secondary);

    f.clearCalls();
    f.editor->settingsExtras.applyOrganPreset(kOrganPresets.size());
    EXPECT_EQ(f.calls(), "");
}

TEST(BarvoxEditorSettings, morphAndOrganSettingControlsEditTheSettingsAndNoHostParameter)
{
    struct Case
    {
        const char* name;
        uint32_t setting;
        int button;        // 1: press the second choice; -1: type into a field
        const char* typed; // into the field of the setting
        int32_t expected;
        bool changed; // from the default: CC 1 on channel 1, crossfade, off, "0 = in"
    };
    const Case cases[] = {
        {"switch mode", kSettingMorphMode, 1, nullptr, kMorphSwitch, true},
        {"send edits at once", kSettingSendEdits, 1, nullptr, 1, true},
        {"127 = in", kSettingDrawbarValues, 1, nullptr, kDrawbarValuesInverted, true},
        {"morph CC 11", kSettingMorphCc, -1, "11", 11, true},
        {"morph CC held to 119, below the channel mode messages", kSettingMorphCc, -1, "200", 119,
         true},
        {"morph CC 123 is a channel mode message: 119", kSettingMorphCc, -1, "123", 119, true},
        {"morph CC 119", kSettingMorphCc, -1, "119", 119, true},
        {"morph channel 3", kSettingMorphChannel, -1, "3", 3, true},
        {"morph channel held to 1", kSettingMorphChannel, -1, "0", 1, false},
        {"morph channel held to 16", kSettingMorphChannel, -1, "17", 16, true},
    };
    for (const auto& c : cases)
    {
        EditorFixture f;
        ASSERT_TRUE(f.ok());
        openSettings(f);
        auto& extras = f.editor->settingsExtras;
        if (c.button >= 0)
        {
            auto& pair = c.setting == kSettingMorphMode   ? extras.modeButtons
                         : c.setting == kSettingSendEdits ? extras.sendEditsButtons
                                                          : extras.drawbarValuesButtons;
            EXPECT_EQ(pair[0]->getStyle(), mfk::gui::VectorActionButton::Primary) << c.name;
            clickView(f, pair[c.button]);
            f.poll();
            EXPECT_EQ(pair[0]->getStyle(), mfk::gui::VectorActionButton::Secondary) << c.name;
            EXPECT_EQ(pair[1]->getStyle(), mfk::gui::VectorActionButton::Primary) << c.name;
        }
        else
        {
            auto* field = c.setting == kSettingMorphCc ? extras.morphCc : extras.morphChannel;
            ASSERT_TRUE(retype(f, field, c.typed)) << c.name;
            EXPECT_EQ(field->getIntValue(), c.expected) << c.name;
        }
        EXPECT_EQ(f.controller->getSetting(c.setting), c.expected) << c.name;
        // A value held to the one there already is no change of the project.
        EXPECT_EQ(f.handler.dirtyTrue, c.changed ? 1u : 0u) << c.name;
        EXPECT_EQ(f.calls(), "") << c.name << ": settings are not host parameters";
    }
}

TEST(BarvoxEditorSettings, morphControllerShowsItsNameAndFollowsChangesFromElsewhere)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openSettings(f);
    auto& extras = f.editor->settingsExtras;
    EXPECT_EQ(extras.morphCc->getIntValue(), 1);
    EXPECT_EQ(extras.morphChannel->getIntValue(), 1);
    EXPECT_EQ(extras.morphCcName->getText(), "Mod (MSB)");
    // As a loaded state or a learned controller changes them.
    f.controller->setSetting(kSettingMorphCc, 11);
    f.controller->setSetting(kSettingMorphChannel, 3);
    f.poll();
    EXPECT_EQ(extras.morphCc->getIntValue(), 11);
    EXPECT_EQ(extras.morphChannel->getIntValue(), 3);
    EXPECT_EQ(extras.morphCcName->getText(), "Expr (MSB)");
    f.controller->setSetting(kSettingMorphCc, 22);
    f.poll();
    EXPECT_EQ(extras.morphCcName->getText(), "") << "22 has no name";
    EXPECT_EQ(extras.morphCcName->getTextColour(), mfk::gui::Theme::textDim);
    // A state may hold a channel mode message: shown as it is, and marked.
    f.controller->setSetting(kSettingMorphCc, 123);
    f.poll();
    EXPECT_EQ(extras.morphCc->getIntValue(), 123);
    EXPECT_EQ(extras.morphCcName->getText(), "Channel mode: unused");
    EXPECT_EQ(extras.morphCcName->getTextColour(), mfk::gui::Theme::orange);
    ASSERT_TRUE(f.render("barvox-test-channel-mode"));
    f.controller->setSetting(kSettingMorphCc, 7);
    f.poll();
    EXPECT_EQ(extras.morphCcName->getText(), "Volume (MSB)");
    EXPECT_EQ(extras.morphCcName->getTextColour(), mfk::gui::Theme::textDim);
}

TEST(BarvoxEditorSettings, learnListensUntilAControllerArrivesAndShowsItWithinOnePoll)
{
    EditorWithProcessor rig;
    ASSERT_TRUE(rig.ok());
    EditorFixture& f = rig.f;
    openSettings(f);
    auto& extras = f.editor->settingsExtras;
    ASSERT_NE(extras.learn, nullptr);
    EXPECT_EQ(extras.learn->getLabel(), "Learn");
    EXPECT_EQ(extras.learn->getStyle(), mfk::gui::VectorActionButton::Secondary);

    clickView(f, extras.learn);
    EXPECT_TRUE(f.controller->isLearning());
    EXPECT_EQ(extras.learn->getLabel(), "Listening\u2026");
    EXPECT_EQ(extras.learn->getStyle(), mfk::gui::VectorActionButton::Primary);
    f.poll();
    EXPECT_TRUE(f.controller->isLearning()) << "nothing arrived yet";
    ASSERT_TRUE(f.render("barvox-test-listening"));

    rig.processor.play(2, 11, 64); // controller 11 on MIDI channel 3
    f.poll();
    EXPECT_FALSE(f.controller->isLearning());
    EXPECT_EQ(extras.morphCc->getIntValue(), 11);
    EXPECT_EQ(extras.morphChannel->getIntValue(), 3);
    EXPECT_EQ(extras.morphCcName->getText(), "Expr (MSB)");
    EXPECT_EQ(extras.learn->getLabel(), "Learn");
    EXPECT_EQ(extras.learn->getStyle(), mfk::gui::VectorActionButton::Secondary);
    ASSERT_TRUE(f.render("barvox-test-learned"));
}

TEST(BarvoxEditorSettings, aSecondPressOrEscapeStopsListeningAndNothingIsLearned)
{
    struct Case
    {
        const char* name;
        std::function<void(EditorFixture&)> cancel;
    };
    const Case cases[] = {
        {"second press", [](EditorFixture& f) { clickView(f, f.editor->settingsExtras.learn); }},
        {"Escape", [](EditorFixture& f) { EXPECT_TRUE(f.off->key(VSTGUI::VirtualKey::Escape)); }},
        {"Escape with another control focused",
         [](EditorFixture& f)
         {
             f.editor->getFrame()->setFocusView(f.editor->ccPicker);
             EXPECT_TRUE(f.off->key(VSTGUI::VirtualKey::Escape));
         }},
    };
    for (const auto& c : cases)
    {
        EditorWithProcessor rig;
        ASSERT_TRUE(rig.ok());
        EditorFixture& f = rig.f;
        openSettings(f);
        auto& extras = f.editor->settingsExtras;
        clickView(f, extras.learn);
        ASSERT_TRUE(f.controller->isLearning()) << c.name;
        c.cancel(f);
        EXPECT_FALSE(f.controller->isLearning()) << c.name;
        EXPECT_EQ(extras.learn->getLabel(), "Learn") << c.name << ": at once, not at the poll";
        rig.processor.play(2, 11, 64);
        f.poll();
        EXPECT_EQ(f.controller->getSetting(kSettingMorphCc), 1) << c.name;
        EXPECT_EQ(extras.morphCc->getIntValue(), 1) << c.name;
        EXPECT_EQ(extras.morphChannel->getIntValue(), 1) << c.name;
        EXPECT_FALSE(f.off->key(VSTGUI::VirtualKey::Escape))
            << c.name << ": Escape is not taken when nothing listens";
    }
}

TEST(BarvoxEditorSettings, closingTheEditorWhileListeningStopsLearnAndTheNextControllerIsNotLearned)
{
    struct Case
    {
        const char* name;
        bool removed; // else released while still attached
    };
    for (const Case& c :
         {Case{"removed, then released", true}, Case{"released while attached", false}})
    {
        EditorWithProcessor rig;
        ASSERT_TRUE(rig.ok());
        EditorFixture& f = rig.f;
        openSettings(f);
        clickView(f, f.editor->settingsExtras.learn);
        ASSERT_TRUE(f.controller->isLearning()) << c.name;

        f.off.reset();
        if (c.removed)
        {
            EXPECT_EQ(f.view->removed(), Steinberg::kResultOk) << c.name;
        }
        f.editor = nullptr;
        f.view = nullptr;
        EXPECT_FALSE(f.controller->isLearning()) << c.name;

        // Controller 11 on MIDI channel 3 passes through; the wheel still morphs (manual B's
        // nine drawbars out at its top).
        EXPECT_TRUE(rig.processor.play(2, 11, 64).empty()) << c.name;
        EXPECT_EQ(rig.processor.play(0, 1, 127).size(), 9u) << c.name;
        EXPECT_EQ(f.controller->getSetting(kSettingMorphCc), 1) << c.name;
        EXPECT_EQ(f.controller->getSetting(kSettingMorphChannel), 1) << c.name;
    }
}

TEST(BarvoxEditorSettings, everyControlOfThePageSitsInsideItWithoutTouchingAnother)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    // The registry counts the added pages from 0, while getCurrentPage uses 0 for the main page.
    // Page 1, the settings, is therefore entry 0 here.
    auto* page = f.editor->getRegistry().pages.at(0);
    std::vector<CRect> controls;
    page->forEachChild(
        [&](VSTGUI::CView* v)
        {
            if (dynamic_cast<VSTGUI::CControl*>(v))
                controls.push_back(v->getViewSize());
        });
    // A lower limit of 23, so that the checks below cannot pass merely because the list is empty
    // or too short.
    EXPECT_GE(controls.size(), 8u + 5 + 1 + 2 + 6 + 1);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        CRect inside = controls[i];
        // bound cuts the rectangle to the page. If that changes nothing, the control lies wholly
        // inside.
        inside.bound(CRect(0, 0, 466, 458));
        EXPECT_EQ(inside, controls[i]) << i;
        // Starting at i + 1 compares each pair once and no control with itself.
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            CRect overlap = controls[i];
            overlap.bound(controls[j]);
            // Two controls that share just an edge have an overlap of zero width or height, which
            // counts as empty and passes.
            EXPECT_TRUE(overlap.isEmpty()) << i << " and " << j;
        }
    }
}

// The pictures of the plug-in: both pages at 100 % and 200 %, with a registration on each
// manual and a few caught drawbars, written to the test image folder.
TEST(BarvoxEditorPictures, everyPageAt100And200)
{
    const int a[kDrawbars] = {8, 8, 6, 8, 0, 0, 0, 0, 3};
    const int b[kDrawbars] = {8, 3, 8, 0, 0, 0, 0, 0, 0};
    const int in[kDrawbars] = {6, 8, 8, 4, -1, -1, -1, -1, -1};
    for (const int percent : {100, 200})
    {
        EditorWithProcessor rig(percent / 100.0);
        ASSERT_TRUE(rig.ok());
        EditorFixture& f = rig.f;
        for (int j = 0; j < kDrawbars; ++j)
        {
            f.setFromHost(kParamDrawbarA + j, a[j]);
            f.setFromHost(kParamDrawbarB + j, b[j]);
            f.setFromHost(kParamIn + j, in[j]);
            rig.processor.set(kParamDrawbarA + j, a[j]);
            rig.processor.set(kParamDrawbarB + j, b[j]);
        }
        f.setFromHost(kParamFirstCc, 70);
        rig.processor.set(kParamFirstCc, 70);
        // The wheel a third of the way: the title strip shows where the morph stands.
        rig.processor.play(0, 1, 40);
        f.poll();
        const std::string suffix = "-" + std::to_string(percent);
        ASSERT_TRUE(f.render("barvox-main" + suffix));
        EXPECT_EQ(f.off->width(), 466 * percent / 100);
        EXPECT_EQ(f.off->height(), 458 * percent / 100);
        // Manual B's 5 1/3' at position 3: the thumb three eighths of the way down its track.
        auto* bar = f.editor->drawbars[1][1];
        const double thumb =
            bar->getTrackTop() + 3.0 / 8.0 * (bar->getTrackBottom() - bar->getTrackTop());
        EXPECT_TRUE(sameColour(f.off->pixelAt(CPoint(143, thumb)), mfk::gui::Theme::orange));

        openSettings(f);
        f.poll();
        ASSERT_TRUE(f.render("barvox-settings" + suffix));
        // The page covers the main page: where manual A's 8' track ran is background now.
        EXPECT_TRUE(sameColour(f.off->pixelAt(CPoint(183, 200)), mfk::gui::Theme::background));
        EXPECT_EQ(f.editor->ccPicker->getCC(), 70);

        // Two of the player's own in the library, the list scrolled down to them.
        mfk::test::writeBytes(f.userFolder.productFolder() / "registrations.txt",
                              "# Saved from the editor\n88 6800 003 My jazz\n00 8320 000 Sunday "
                              "flute\n");
        f.editor->showPage(2);
        f.poll();
        auto& page = f.editor->registrations;
        ASSERT_EQ(page.ownRows.size(), 2u);
        page.list->setScrollOffset(page.list->getMaxScrollOffset());
        f.poll();
        ASSERT_TRUE(f.render("barvox-registrations" + suffix));

        // A hardware controller's drawbars on channel 3, the other way round, the 1' still the
        // organ's own; caught drawbars played; the lower manual's channel.
        for (int j = 0; j < kDrawbars - 1; ++j)
            f.controller->setSetting(kSettingInputCc + static_cast<uint32_t>(j), 12 + j);
        f.controller->setSetting(kSettingInputChannel, 3);
        f.controller->setSetting(kSettingInputValues, kInputValuesInverted);
        f.controller->setSetting(kSettingCaught, kCaughtPlay);
        f.controller->setSetting(kSettingOrganChannel, 2);
        f.editor->showPage(3);
        f.poll();
        ASSERT_TRUE(f.render("barvox-organ" + suffix));
        EXPECT_EQ(f.editor->organ.inputCcs[8]->shownText(), "78");
    }
}
