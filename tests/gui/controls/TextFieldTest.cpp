// The text field driven as a user does: a click that opens its editor, typing UTF-8, Return,
// Escape, a click elsewhere, line breaks and the length limit on commit, and what it draws.
#include "ControlTestSupport.h"

#include "framework/gui/controls/VectorTextField.h"

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

// A 160 x 26 field at (20, 10) in a 200 x 80 frame.
class TextField : public ControlTest
{
protected:
    void makeField(double zoom = 1.0)
    {
        openFrame(200, 80, zoom);
        field = add(new VectorTextField(CRect(20, 10, 180, 36), &log, 4));
        field->setPlaceholder("Name");
    }
    void clickField() { screen->offscreen->click(px(100, 23)); }

    EditLog log;
    VectorTextField* field = nullptr;
};

} // namespace

TEST_F(TextField, a_click_opens_the_editor_and_return_commits_what_was_typed_once)
{
    makeField();
    EXPECT_EQ(field->getString(), "");
    EXPECT_FALSE(field->wantsFocus());
    EXPECT_EQ(field->newCopy(), nullptr);
    clickField();
    ASSERT_TRUE(field->isTextEditOpen());
    EXPECT_TRUE(field->wantsFocus());
    const std::string utf8 = "K\xC3\xA4se \xE6\xA5\xBD";
    type(utf8);
    EXPECT_EQ(field->getTypedString(), utf8);
    EXPECT_EQ(field->getString(), "") << "nothing committed while typing";
    EXPECT_EQ(log.calls, "");
    EXPECT_TRUE(key(VirtualKey::Return));
    EXPECT_FALSE(field->isTextEditOpen());
    EXPECT_EQ(field->getString(), utf8);
    EXPECT_EQ(log.calls, "BVE");

    // The same text again commits nothing; Escape keeps the old text.
    log.clear();
    clickField();
    type(utf8);
    key(VirtualKey::Return);
    clickField();
    type("other");
    EXPECT_TRUE(key(VirtualKey::Escape));
    EXPECT_EQ(field->getString(), utf8);
    EXPECT_EQ(log.calls, "");
    // A click elsewhere commits, as leaving a native field does.
    clickField();
    type("X");
    screen->offscreen->click(px(100, 70));
    EXPECT_FALSE(field->isTextEditOpen());
    EXPECT_EQ(field->getString(), "X");
    EXPECT_EQ(log.calls, "BVE");
}

TEST_F(TextField, commits_one_line_cut_to_its_length_and_program_text_notifies_nothing)
{
    makeField();
    field->setMaxLength(5);
    const struct
    {
        const char* typed;
        const char* committed;
    } cases[] = {
        {"abc", "abc"},
        {"abcdefgh", "abcde"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xE6\xA5\xBD\xF0\x9F\x8E\xB9xyz",
         "\xC3\xA4\xC3\xB6\xC3\xBC\xE6\xA5\xBD\xF0\x9F\x8E\xB9"},
        {"a\tb\nc\x7F", "abc"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(field->cleaned(c.typed), c.committed) << c.typed;
        field->setString("");
        clickField();
        ASSERT_TRUE(field->isTextEditOpen());
        type(c.typed);
        key(VirtualKey::Return);
        EXPECT_EQ(field->getString(), c.committed) << c.typed;
    }
    log.clear();
    field->setString("longer than five");
    EXPECT_EQ(field->getString(), "longe");
    EXPECT_EQ(log.calls, "");
    field->setMaxLength(0);
    field->setString("longer than five");
    EXPECT_EQ(field->getString(), "longer than five");
}

TEST_F(TextField, a_right_press_does_nothing_and_a_cancel_keeps_the_text)
{
    makeField();
    EXPECT_FALSE(press(100, 23, MouseButton::Right));
    EXPECT_FALSE(field->isTextEditOpen());
    field->setString("kept");
    clickField();
    type("typed");
    field->cancelTextEdit();
    EXPECT_FALSE(field->isTextEditOpen());
    EXPECT_EQ(field->getString(), "kept");
    EXPECT_EQ(log.calls, "");
}

TEST_F(TextField, draws_the_placeholder_dim_its_text_bright_and_an_outline_while_typing)
{
    for (const double zoom : {1.0, 2.0})
    {
        makeField(zoom);
        const std::string suffix = zoom == 1.0 ? "-100" : "-200";
        render("text-field-placeholder" + suffix);
        const CRect inside(24, 14, 176, 32);
        EXPECT_GT(count(inside, Theme::textDim, 40), 0) << zoom;
        EXPECT_EQ(count(inside, Theme::text, 3), 0) << zoom;
        EXPECT_TRUE(near(at(100, 11), Theme::border)) << "the box";
        field->setString("Jazz");
        render("text-field-text" + suffix);
        EXPECT_GT(count(inside, Theme::text, 40), 0) << zoom;
        // Left aligned: the text starts near the left edge.
        EXPECT_GT(count(CRect(24, 14, 60, 32), Theme::text, 40), 0) << zoom;
        EXPECT_EQ(count(CRect(100, 14, 176, 32), Theme::text, 40), 0) << zoom;
        clickField();
        render("text-field-editing" + suffix);
        EXPECT_GT(count(CRect(20, 10, 180, 12), Theme::accent, 40), 10) << zoom;
    }
}
