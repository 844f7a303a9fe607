// The text edit field inside the frame: opening, typing, caret and selection, commit on Return
// or a click elsewhere, cancel on Escape, and keys seen by the control first.
#include "VstguiTestSupport.h"

#include "vstgui/lib/controls/ctextedit.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using vgtest::OffscreenFixture;
using vgtest::RecordingListener;

namespace
{

struct TextEditFixture : OffscreenFixture
{
    TextEditFixture() : OffscreenFixture(CRect(0, 0, 200, 100))
    {
        edit = new CTextEdit(CRect(10, 10, 110, 40), &listener, 5, "old");
        frame->addView(edit);
    }
    RecordingListener listener;
    CTextEdit* edit;
};

} // namespace

TEST(VstguiTextEdit, returnCommitsTypedTextInOneEditBracket)
{
    TextEditFixture f;
    f.edit->setBackColor(CColor(0, 0, 200, 255));
    f.frame->setFocusView(f.edit);
    ASSERT_NE(f.edit->getPlatformTextEdit(), nullptr);
    // The open field is drawn inside the frame in the control's colours.
    ASSERT_TRUE(f.off->render());
    EXPECT_EQ(f.off->pixel(105, 25), CColor(0, 0, 200, 255));
    EXPECT_TRUE(f.off->writePNG(vgtest::imagePath("text-edit")));
    // The field opens with everything selected, so typing replaces the old text.
    f.off->type("42");
    EXPECT_EQ(f.edit->getPlatformTextEdit()->getText(), "42");
    EXPECT_TRUE(f.listener.log.empty());
    EXPECT_TRUE(f.off->key(VirtualKey::Return));
    EXPECT_EQ(f.edit->getPlatformTextEdit(), nullptr);
    EXPECT_EQ(f.edit->getText(), "42");
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    ASSERT_EQ(f.listener.log.size(), 3u);
    EXPECT_EQ(f.listener.log.front(), "begin");
    EXPECT_EQ(f.listener.log.back(), "end");
}

TEST(VstguiTextEdit, escapeRestoresTheOldTextAndNotifiesNothing)
{
    TextEditFixture f;
    f.frame->setFocusView(f.edit);
    f.off->type("new");
    EXPECT_TRUE(f.off->key(VirtualKey::Escape));
    EXPECT_EQ(f.edit->getPlatformTextEdit(), nullptr);
    EXPECT_EQ(f.edit->getText(), "old");
    EXPECT_TRUE(f.listener.log.empty());
}

TEST(VstguiTextEdit, clickOutsideTheFieldCommitsAndClickInsideMovesTheCaret)
{
    TextEditFixture f;
    f.frame->setFocusView(f.edit);
    auto* field = f.edit->getPlatformTextEdit();
    ASSERT_NE(field, nullptr);
    // Caret keys: Home, then Shift+End selects everything again, Back deletes it.
    f.off->key(VirtualKey::Home);
    f.off->type("x");
    EXPECT_EQ(field->getText(), "xold");
    Modifiers shift(ModifierKey::Shift);
    f.off->key(VirtualKey::End, 0, shift);
    f.off->key(VirtualKey::Back);
    EXPECT_EQ(field->getText(), "x");
    f.off->key(VirtualKey::Back);
    f.off->type("abc");
    f.off->key(VirtualKey::Left);
    f.off->key(VirtualKey::Back);
    EXPECT_EQ(field->getText(), "ac");
    // A click inside the field keeps it open.
    f.off->mouseDown(CPoint(12, 20));
    f.off->mouseUp(CPoint(12, 20));
    f.off->type("z");
    EXPECT_EQ(f.edit->getPlatformTextEdit(), field);
    EXPECT_EQ(field->getText(), "zac");
    f.off->mouseDown(CPoint(150, 80));
    EXPECT_EQ(f.edit->getPlatformTextEdit(), nullptr);
    EXPECT_EQ(f.edit->getText(), "zac");
    EXPECT_EQ(f.listener.log.size(), 3u);
}

TEST(VstguiTextEdit, controlSeesEveryKeyFirstAndMayConsumeIt)
{
    struct UpCounter : CTextEdit
    {
        using CTextEdit::CTextEdit;
        void platformOnKeyboardEvent(KeyboardEvent& event) override
        {
            if (event.type == EventType::KeyDown && event.virt == VirtualKey::Up)
            {
                ++ups;
                event.consumed = true;
                return;
            }
            CTextEdit::platformOnKeyboardEvent(event);
        }
        int ups = 0;
    };
    OffscreenFixture f;
    auto* edit = new UpCounter(CRect(0, 0, 100, 30), nullptr, 1, "7");
    f.frame->addView(edit);
    // Opened directly, as a control that is not the focus view does.
    edit->takeFocus();
    ASSERT_NE(edit->getPlatformTextEdit(), nullptr);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_TRUE(f.off->key(VirtualKey::Up));
    f.off->type("8");
    EXPECT_EQ(edit->ups, 1);
    EXPECT_EQ(edit->getPlatformTextEdit()->getText(), "8");
    f.off->key(VirtualKey::Return);
    EXPECT_EQ(edit->getText(), "8");
}

TEST(VstguiTextEdit, noFieldOpensWithoutAPlatformFrame)
{
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    auto* edit = new CTextEdit(CRect(0, 0, 50, 20), nullptr, 1, "1");
    frame->addView(edit);
    edit->takeFocus();
    EXPECT_EQ(edit->getPlatformTextEdit(), nullptr);
    frame->close();
}

TEST(VstguiTextEdit, setTextWhileOpenReachesTheField)
{
    TextEditFixture f;
    f.frame->setFocusView(f.edit);
    f.edit->setText("101");
    EXPECT_EQ(f.edit->getPlatformTextEdit()->getText(), "101");
    f.off->key(VirtualKey::Return);
    EXPECT_TRUE(f.listener.log.empty());
}
