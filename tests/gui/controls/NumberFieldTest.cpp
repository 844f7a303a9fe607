// The number field driven as a user does: drags of given lengths, the wheel, a click that opens
// the text editor, typing good and bad numbers, Return, Escape, Up and Down while typing, focus
// loss, and what it draws idle and while editing.
#include "ControlTestSupport.h"

#include "framework/gui/controls/VectorNumberField.h"

#include <cmath>
#include <limits>

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

// An 80 x 30 field at (20, 15), range 1..127, at 64.
class NumberField : public ControlTest
{
protected:
    VectorNumberField* makeField(double zoom = 1.0)
    {
        openFrame(120, 60, zoom);
        field = add(new VectorNumberField(CRect(20, 15, 100, 45), &log, 3));
        field->setRange(1, 127);
        field->setValue(0.5f);
        return field;
    }
    // A press and release without movement.
    void clickField() { screen->offscreen->click(px(60, 30)); }
    std::string editorText() const
    {
        return field->isTextEditOpen() ? field->getPlatformTextEdit()->getText().getString()
                                       : std::string("<closed>");
    }

    EditLog log;
    VectorNumberField* field = nullptr;
};

} // namespace

TEST_F(NumberField, starts_at_zero_in_zero_to_127_and_shows_its_number)
{
    openFrame(120, 60);
    auto* f = add(new VectorNumberField(CRect(20, 15, 100, 45), &log, 3));
    EXPECT_EQ(f->getIntValue(), 0);
    EXPECT_EQ(f->getText(), "0");
    EXPECT_EQ(f->getMinValue(), 0);
    EXPECT_EQ(f->getMaxValue(), 127);
    EXPECT_FALSE(f->wantsFocus());
    EXPECT_EQ(f->newCopy(), nullptr);
    f->setValue(0.5f);
    EXPECT_EQ(f->getText(), "64"); // lround(63.5)
    EXPECT_EQ(log.calls, "");
}

TEST_F(NumberField, a_vertical_drag_moves_one_unit_per_six_pixels_in_one_edit)
{
    struct Case
    {
        double up; // pixels, upwards positive
        int expected;
        const char* calls;
    };
    const Case cases[] = {
        {30, 69, "BVE"},  {32, 69, "BVE"}, // lround(5.33)
        {33, 70, "BVE"},                   // lround(5.5) = 6
        {-9, 62, "BVE"},                   // lround(-1.5) = -2
        {3, 65, "BVE"},                    // the threshold itself starts the drag, lround(0.5)
        {-400, 1, "BVE"},                  // stops at the minimum
        {2, 64, ""},                       // below the threshold: a click
    };
    for (const auto& c : cases)
    {
        log.clear();
        makeField();
        EXPECT_TRUE(press(60, 30));
        drag(70, 30 - c.up); // horizontal travel plays no part
        release(70, 30 - c.up);
        EXPECT_EQ(field->getIntValue(), c.expected) << c.up;
        EXPECT_EQ(field->getText(), std::to_string(c.expected)) << c.up;
        EXPECT_EQ(log.calls, c.calls) << c.up;
        EXPECT_EQ(field->isTextEditOpen(), c.calls[0] == 0) << c.up; // only a click opens it
        EXPECT_EQ(frame()->getFocusView(), nullptr) << c.up;
    }
}

TEST_F(NumberField, a_long_drag_is_one_bracket_with_a_change_per_new_number_and_can_be_cancelled)
{
    makeField();
    press(60, 30);
    for (double y = 30; y <= 800; y += 3)
        drag(60, y);
    EXPECT_EQ(field->getIntValue(), 1);
    ASSERT_GE(log.values.size(), 2u);
    for (size_t i = 1; i < log.values.size(); ++i)
        EXPECT_LT(log.values[i], log.values[i - 1]) << i;
    // The frame loses the mouse: the bracket closes once and the release does nothing.
    EXPECT_TRUE(cancel());
    release(60, 800);
    EXPECT_EQ(log.calls, "B" + std::string(log.values.size(), 'V') + "E");
    EXPECT_FALSE(field->isTextEditOpen());
}

TEST_F(NumberField, the_wheel_steps_by_one_and_is_ignored_while_typing)
{
    struct Case
    {
        int start;
        double delta;
        int expected;
        const char* calls;
    };
    const Case cases[] = {
        {64, 1, 65, "BVE"},
        {64, -0.2, 63, "BVE"},
        {127, 3, 127, "BE"},
        {1, -1, 1, "BE"},
    };
    for (const auto& c : cases)
    {
        log.clear();
        makeField();
        field->setValue(field->normalisedFromInt(c.start));
        EXPECT_TRUE(wheel(60, 30, c.delta));
        EXPECT_EQ(field->getIntValue(), c.expected) << c.start << " " << c.delta;
        EXPECT_EQ(log.calls, c.calls) << c.start << " " << c.delta;
    }
    clickField();
    ASSERT_TRUE(field->isTextEditOpen());
    EXPECT_FALSE(wheel(60, 30, 1));
    EXPECT_EQ(field->getIntValue(), 1);
}

TEST_F(NumberField, typed_text_commits_on_return_through_the_filter_and_the_clamp)
{
    struct Case
    {
        const char* typed;
        bool doubles; // value filter n -> 2n
        int expected;
        const char* calls;
    };
    const Case cases[] = {
        {" -7 ", false, 1, "BVE"},
        {"+42", false, 42, "BVE"},
        {"  99 ", false, 99, "BVE"},
        {"500", false, 127, "BVE"},
        {"10", true, 20, "BVE"},
        {"70", true, 127, "BVE"},
        {"64", false, 64, ""},
        {"42abc", false, 64, ""},
        {"", false, 64, ""},
        {"4.5", false, 64, ""},
        {"1 2", false, 64, ""},
        {"1,000", false, 64, ""},
        {"-", false, 64, ""},
        {"+-3", false, 64, ""},
        {"000000000042", false, 64, ""},
        {"1000000001", false, 64, ""},
        {"-1000000000", false, 1, "BVE"},
    };
    for (const auto& c : cases)
    {
        log.clear();
        makeField();
        if (c.doubles)
            field->setValueFilter([](int n) { return n * 2; });
        clickField();
        ASSERT_TRUE(field->isTextEditOpen()) << c.typed;
        EXPECT_TRUE(field->wantsFocus());
        key(VirtualKey::Back); // the editor opens with its text selected
        type(c.typed);
        EXPECT_EQ(editorText(), c.typed);
        EXPECT_TRUE(key(VirtualKey::Return));
        EXPECT_FALSE(field->isTextEditOpen()) << c.typed;
        EXPECT_EQ(field->getIntValue(), c.expected) << '"' << c.typed << '"';
        EXPECT_EQ(field->getText(), std::to_string(c.expected)) << '"' << c.typed << '"';
        EXPECT_EQ(log.calls, c.calls) << '"' << c.typed << '"';
    }
}

TEST(NumberFieldParsing, tabs_and_spaces_around_are_trimmed_and_nothing_else)
{
    int n = 0;
    EXPECT_TRUE(VectorNumberField::parseInteger("\t 12\t", n));
    EXPECT_EQ(n, 12);
    EXPECT_TRUE(VectorNumberField::parseInteger("+1000000000", n));
    EXPECT_EQ(n, 1000000000);
    n = 7;
    EXPECT_FALSE(VectorNumberField::parseInteger("\n12", n));
    EXPECT_FALSE(VectorNumberField::parseInteger("12\r", n));
    EXPECT_FALSE(VectorNumberField::parseInteger("99999999999", n)); // 11 characters, too big
    EXPECT_EQ(n, 7);
}

TEST_F(NumberField, up_and_down_while_typing_step_from_the_typed_number_and_escape_keeps_them)
{
    makeField();
    clickField();
    type("100");
    EXPECT_TRUE(key(VirtualKey::Up));
    EXPECT_EQ(field->getIntValue(), 101);
    EXPECT_EQ(editorText(), "101");
    EXPECT_TRUE(key(VirtualKey::Up, true)); // auto-repeat steps again
    EXPECT_EQ(editorText(), "102");
    type("x");
    EXPECT_TRUE(key(VirtualKey::Down)); // text that does not parse: from the field's number
    EXPECT_EQ(field->getIntValue(), 101);
    type("7");
    EXPECT_TRUE(key(VirtualKey::Escape));
    EXPECT_FALSE(field->isTextEditOpen());
    EXPECT_EQ(field->getIntValue(), 101);
    EXPECT_EQ(field->getText(), "101");
    EXPECT_EQ(log.calls, "BVEBVEBVE");

    // Escape after a changed text restores the old number and tells nobody.
    log.clear();
    clickField();
    type("5");
    key(VirtualKey::Escape);
    EXPECT_EQ(field->getText(), "101");
    EXPECT_EQ(log.calls, "");
    // The next edit starts uncancelled.
    clickField();
    type("5");
    key(VirtualKey::Return);
    EXPECT_EQ(field->getIntValue(), 5);
}

TEST_F(NumberField, losing_the_focus_commits_and_a_cancel_restores)
{
    struct Case
    {
        const char* name;
        std::function<void(ControlTest&, VectorNumberField*)> end;
        int expected;
        const char* calls;
    };
    const Case cases[] = {
        {"click elsewhere", [](ControlTest&, VectorNumberField*) {}, 50, "BVE"},
        {"loose focus from the program",
         [](ControlTest&, VectorNumberField* f) { f->looseFocus(); }, 50, "BVE"},
        {"cancel from the program", [](ControlTest&, VectorNumberField* f) { f->cancelTextEdit(); },
         64, ""},
        {"cancel while the focus view",
         [](ControlTest&, VectorNumberField* f)
         {
             f->getFrame()->setFocusView(f);
             f->cancelTextEdit();
         },
         64, ""},
    };
    for (const auto& c : cases)
    {
        log.clear();
        makeField();
        clickField();
        type("50");
        c.end(*this, field);
        if (std::string(c.name) == "click elsewhere")
            screen->offscreen->click(px(5, 5));
        EXPECT_FALSE(field->isTextEditOpen()) << c.name;
        EXPECT_EQ(field->getIntValue(), c.expected) << c.name;
        EXPECT_EQ(field->getText(), std::to_string(c.expected)) << c.name;
        EXPECT_EQ(log.calls, c.calls) << c.name;
        EXPECT_NE(frame()->getFocusView(), field) << c.name;
    }
}

TEST_F(NumberField, set_range_resnaps_and_a_single_number_range_always_shows_it)
{
    makeField();
    field->setRange(127, 1);
    EXPECT_EQ(field->getMinValue(), 1);
    EXPECT_EQ(field->getMaxValue(), 127);
    EXPECT_EQ(field->getText(), "64");
    field->setRange(0, 10); // 0.5 stays in the middle: 5
    EXPECT_EQ(field->getText(), "5");
    EXPECT_FLOAT_EQ(field->getValue(), 0.5f);
    field->setRange(5, 5);
    field->setValue(0.7f);
    EXPECT_EQ(field->getText(), "5");
    EXPECT_FLOAT_EQ(field->getValue(), 0.0f);
    field->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(field->getText(), "5");
    field->setRange(0, 100);
    field->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(field->getText(), "0");
    EXPECT_FALSE(std::isnan(field->getValue()));
    EXPECT_EQ(log.calls, "");
}

TEST_F(NumberField, a_right_press_does_nothing_and_a_field_without_a_shown_frame_opens_no_editor)
{
    makeField();
    EXPECT_FALSE(press(60, 30, MouseButton::Right));
    release(60, 30, MouseButton::Right);
    EXPECT_FALSE(field->isTextEditOpen());

    // Detached: nothing to focus, open or close.
    auto detached = makeOwned<VectorNumberField>(CRect(0, 0, 40, 20), &log, 1);
    detached->beginTextEdit();
    detached->takeFocus();
    detached->cancelTextEdit();
    detached->looseFocus();
    detached->draw(nullptr);
    detached->setFontSize(20);
    EXPECT_TRUE(detached->setIntValue(9));
    EXPECT_FALSE(detached->isTextEditOpen());
    EXPECT_EQ(detached->getText(), "9");

    // In a frame that no window or off-screen surface shows.
    auto hidden = makeOwned<CFrame>(CRect(0, 0, 100, 50), nullptr);
    auto* inHidden = new VectorNumberField(CRect(0, 0, 40, 20), &log, 1);
    hidden->addView(inHidden);
    inHidden->beginTextEdit();
    EXPECT_FALSE(inHidden->isTextEditOpen());
    EXPECT_EQ(log.calls, "BVE"); // only the detached field's own change
}

TEST_F(NumberField, draws_its_number_idle_and_an_accent_outline_around_the_editor)
{
    makeField(2.0);
    field->setFontSize(14);
    render("number-field-idle");
    EXPECT_EQ(at(24, 30), Theme::border); // the body, left of the digits
    EXPECT_EQ(at(20.25, 30), Theme::border);
    EXPECT_EQ(at(20.5, 15.5), kTestBackground); // the corner is rounded off
    EXPECT_GT(count(CRect(50, 20, 70, 40), Theme::text, 10), 10);

    clickField();
    ASSERT_TRUE(field->isTextEditOpen());
    render("number-field-editing");
    // The one-line editor spans the width at mid-height; the outline shows above and below it.
    EXPECT_EQ(at(20.25, 20.75), Theme::accent);
    EXPECT_EQ(at(99.75, 39.25), Theme::accent);
    EXPECT_EQ(at(60, 15.25), Theme::accent);
    EXPECT_EQ(at(60, 44.75), Theme::accent);
    EXPECT_EQ(at(24, 30), Theme::border); // inside: the editor in the field's colours
    EXPECT_GT(count(CRect(50, 20, 70, 40), Theme::text, 10), 10);

    key(VirtualKey::Escape);
    render("number-field-closed");
    EXPECT_EQ(at(20.25, 30), Theme::border);
}

TEST_F(NumberField, a_special_value_shows_its_text_dimmed_opens_empty_and_no_text_enters_it)
{
    makeField();
    field->setRange(-1, 127);
    field->setSpecialValue(-1, "Organ");
    field->setValue(0.0f);
    EXPECT_EQ(field->getIntValue(), -1);
    EXPECT_EQ(field->shownText(), "Organ");
    render("number-field-special");
    // Dim where the text is drawn, no primary-text pixel anywhere.
    EXPECT_GT(count(CRect(20, 15, 100, 45), Theme::textDim, 40), 0);
    EXPECT_EQ(count(CRect(20, 15, 100, 45), Theme::text, 3), 0);

    clickField();
    ASSERT_TRUE(field->isTextEditOpen());
    EXPECT_EQ(editorText(), "") << "the editor opens empty for the special value";
    type("12");
    key(VirtualKey::Return);
    EXPECT_EQ(field->getIntValue(), 12);
    EXPECT_EQ(field->shownText(), "12");
    log.clear();
    // Cleared and entered: back to the special value; spaces count as nothing.
    clickField();
    key(VirtualKey::Back);
    type("  ");
    key(VirtualKey::Return);
    EXPECT_EQ(field->getIntValue(), -1);
    EXPECT_EQ(log.calls, "BVE");
    EXPECT_EQ(field->shownText(), "Organ");
    // Escape after clearing keeps the number; without a special value an empty text does too.
    field->setValue(field->normalisedFromInt(30));
    clickField();
    key(VirtualKey::Back);
    key(VirtualKey::Escape);
    EXPECT_EQ(field->getIntValue(), 30);

    // A new text for the same value redraws; the same text again does not.
    render("number-field-special");
    field->setSpecialValue(-1, "Organ");
    field->setFocusHighlight(false);
    field->setTextColour(Theme::text);
    EXPECT_TRUE(screen->offscreen->getDirtyRect().isEmpty());
    field->setTextColour(Theme::orange);
    EXPECT_FALSE(screen->offscreen->getDirtyRect().isEmpty());
}

TEST_F(NumberField, a_text_colour_and_a_highlight_mark_a_field)
{
    makeField();
    field->setTextColour(Theme::orange);
    field->setFocusHighlight(true);
    render("number-field-marked");
    EXPECT_GT(count(CRect(40, 20, 80, 40), Theme::orange, 24), 0) << "the number in orange";
    EXPECT_EQ(count(CRect(40, 20, 80, 40), Theme::text, 3), 0);
    // The accent outline along the top edge, as while typing.
    EXPECT_GT(count(CRect(30, 15, 90, 17), Theme::accent, 40), 10);
    field->setFocusHighlight(false);
    render("number-field-marked");
    EXPECT_EQ(count(CRect(30, 15, 90, 17), Theme::accent, 40), 0);
}
