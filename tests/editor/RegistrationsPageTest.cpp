// The registrations page's library and Capture, worked as a user works them: saving a manual
// under a name into the player's file, its rows setting and deleting, a file the player edited,
// damaged or cannot be written, more rows than fit, and Capture of what the organ has.
#include "EditorTestSupport.h"

#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorScrollList.h"
#include "framework/gui/controls/VectorTextField.h"
#include "product/BarvoxSettings.h"

#include "vstgui/lib/events.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace vxm::barvox;
using namespace vxm::barvox::test;
using mfk::gui::Theme;
namespace fs = std::filesystem;

namespace
{

fs::path libraryPath(EditorFixture& f)
{
    return f.userFolder.productFolder() / "registrations.txt";
}

void openRegistrations(EditorFixture& f)
{
    ASSERT_TRUE(f.openPage(1, "Registrations\u2026", 2));
}

// Types name into the page's name field and presses Return.
void typeName(EditorFixture& f, const std::string& name)
{
    f.clickView(f.editor->registrations.name);
    ASSERT_TRUE(f.editor->registrations.name->isTextEditOpen());
    f.type(name);
    f.off->key(VSTGUI::VirtualKey::Return);
}

bool lit(const mfk::gui::VectorActionButton* b)
{
    return b->getStyle() == mfk::gui::VectorActionButton::Primary;
}

} // namespace

TEST(RegistrationsLibrary, aManualSavedUnderANameIsListedWrittenSetsAManualAndIsDeleted)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openRegistrations(f);
    auto& page = f.editor->registrations;
    EXPECT_TRUE(page.ownRows.empty());
    EXPECT_FALSE(fs::exists(libraryPath(f))) << "opening the page writes nothing";

    // Without a name nothing is saved.
    f.clickView(page.saveButtons[0]);
    EXPECT_EQ(page.message->getText(), "Type a name first, then save the manual under it");
    EXPECT_EQ(page.message->getTextColour(), Theme::orange);
    EXPECT_FALSE(fs::exists(libraryPath(f)));

    const std::string name = "K\xC3\xA4se \xE6\xA5\xBD";
    ASSERT_NO_FATAL_FAILURE(typeName(f, "  " + name + " "));
    f.clickView(page.saveButtons[1]); // manual B: 88 8888 888
    EXPECT_EQ(mfk::test::readBytes(libraryPath(f)), "88 8888 888 " + name + "\n");
    EXPECT_EQ(page.message->getText(), "Saved \u201C" + name + "\u201D: 88 8888 888 from manual B");
    EXPECT_EQ(page.name->getString(), "") << "the field is ready for the next";
    ASSERT_EQ(page.ownRows.size(), 1u);
    EXPECT_EQ(page.ownRows[0].name->getText(), name);
    EXPECT_TRUE(lit(page.ownRows[0].set[1])) << "manual B holds it";
    EXPECT_FALSE(lit(page.ownRows[0].set[0]));

    // Its A button sets manual A, one held gesture per drawbar that changes.
    f.clickView(page.ownRows[0].set[0]);
    f.endHold();
    EXPECT_EQ(f.calls(), "B103 P103=1 B104 P104=1 B105 P105=1 B106 P106=1 B107 P107=1 B108 "
                         "P108=1 E103 E104 E105 E106 E107 E108");
    EXPECT_EQ(manualOf(f, 0), digitsOf("88 8888 888"));
    f.poll();
    EXPECT_TRUE(lit(page.ownRows[0].set[0]));

    // The same name again replaces it.
    setManualFromHost(f, 1, digitsOf("00 5320 000"));
    ASSERT_NO_FATAL_FAILURE(typeName(f, name));
    f.clickView(page.saveButtons[1]);
    EXPECT_EQ(mfk::test::readBytes(libraryPath(f)), "00 5320 000 " + name + "\n");
    EXPECT_EQ(page.message->getText(),
              "Replaced \u201C" + name + "\u201D: 00 5320 000 from manual B");
    ASSERT_EQ(page.ownRows.size(), 1u);

    f.clearCalls();
    f.clickView(page.ownRows[0].remove);
    EXPECT_EQ(mfk::test::readBytes(libraryPath(f)), "");
    EXPECT_TRUE(page.ownRows.empty());
    EXPECT_EQ(page.message->getText(), "Deleted \u201C" + name + "\u201D (00 5320 000)");
    f.poll(); // the deleted row's listener goes now
    EXPECT_EQ(f.calls(), "") << "the library holds no host parameter";
}

TEST(RegistrationsLibrary, damagedLinesAreNamedAndKeptWhenThePageWritesTheFile)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    const std::string file = "# mine\n88 8000 000 My jazz\n88 8000 00 Short\nwords only\n";
    mfk::test::writeBytes(libraryPath(f), file);
    openRegistrations(f);
    auto& page = f.editor->registrations;
    ASSERT_EQ(page.ownRows.size(), 1u);
    EXPECT_EQ(page.message->getText(), "Lines 3 and 4 of registrations.txt are no "
                                       "registrations: they stay in the file");
    EXPECT_EQ(page.message->getTextColour(), Theme::orange);
    ASSERT_TRUE(f.renderScales("barvox-test-registrations-damaged"));

    ASSERT_NO_FATAL_FAILURE(typeName(f, "Full"));
    f.clickView(page.saveButtons[1]);
    EXPECT_EQ(mfk::test::readBytes(libraryPath(f)), file + "88 8888 888 Full\n");
    f.clickView(page.ownRows[0].remove);
    EXPECT_EQ(mfk::test::readBytes(libraryPath(f)),
              "# mine\n88 8000 00 Short\nwords only\n88 8888 888 Full\n");

    const struct
    {
        std::vector<size_t> lines;
        const char* text;
    } texts[] = {
        {{7}, "Line 7 of registrations.txt is no registration: it stays in the file"},
        {{1, 2, 3, 4, 5, 6, 9},
         "Lines 1, 2, 3, 4, 5 and 2 more of registrations.txt are no registrations: they stay in "
         "the file"},
        {{}, ""},
    };
    for (const auto& t : texts)
        EXPECT_EQ(RegistrationsPage::damagedText(t.lines), t.text);
}

TEST(RegistrationsLibrary, aFileThatCannotBeWrittenSaysSoInOneLineAndNothingIsLost)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    // A file where the product's folder should be.
    mfk::test::writeBytes(f.userFolder.path() / "vxm", "not a folder");
    openRegistrations(f);
    auto& page = f.editor->registrations;
    ASSERT_NO_FATAL_FAILURE(typeName(f, "My jazz"));
    f.clickView(page.saveButtons[0]);
    const std::string line = page.message->getText();
    EXPECT_TRUE(line.rfind("Not saved (", 0) == 0 || line.rfind("Cannot read ", 0) == 0) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(page.message->getTextColour(), Theme::orange);
    EXPECT_TRUE(page.ownRows.empty());
    EXPECT_EQ(page.name->getString(), "My jazz") << "the name stays for another try";
    EXPECT_EQ(mfk::test::readBytes(f.userFolder.path() / "vxm"), "not a folder");
    ASSERT_TRUE(f.renderScales("barvox-test-registrations-unwritable"));
}

TEST(RegistrationsLibrary, aFileChangedWhileThePageIsOpenIsReadAtTheNextPoll)
{
    EditorFixture f;
    ASSERT_TRUE(f.ok());
    openRegistrations(f);
    auto& page = f.editor->registrations;
    EXPECT_TRUE(page.ownRows.empty());
    mfk::test::writeBytes(libraryPath(f), "88 8000 000 My jazz\n00 5320 000 Flute\n");
    f.poll();
    ASSERT_EQ(page.ownRows.size(), 2u);
    EXPECT_EQ(page.ownRows[1].name->getText(), "Flute");
    // Away from the page it is not read; coming back reads it.
    f.editor->showPage(0);
    mfk::test::writeBytes(libraryPath(f), "00 5320 000 Flute\n");
    f.poll();
    EXPECT_EQ(page.ownRows.size(), 2u);
    openRegistrations(f);
    EXPECT_EQ(page.ownRows.size(), 1u);
}

TEST(RegistrationsLibrary, moreRegistrationsThanFitScrollByWheelDragAndBar)
{
    for (const int percent : {100, 200})
    {
        EditorFixture f(percent / 100.0);
        ASSERT_TRUE(f.ok());
        std::string file;
        for (int i = 0; i < 30; ++i)
            file += registrationText({i % 9, 8, 8, 0, 0, 0, 0, 0, i % 9}) + " Mine " +
                    std::to_string(i + 1) + "\n";
        file += "88 8000 000 A name far too long to be shown whole in the list of the page\n";
        mfk::test::writeBytes(libraryPath(f), file);
        openRegistrations(f);
        auto& page = f.editor->registrations;
        auto* list = page.list;
        ASSERT_EQ(page.ownRows.size(), 31u);
        const double rows = 14 + 1 + 31;
        EXPECT_EQ(list->getContentHeight(), rows * 24 - 4);
        EXPECT_EQ(list->getMaxScrollOffset(), list->getContentHeight() - list->getHeight());
        EXPECT_EQ(list->getScrollOffset(), 0);

        const VSTGUI::CRect box = list->getViewSize();
        // Over a label, which takes no mouse: the list scrolls.
        const double x = box.left + 60, y = box.top + 100;
        EXPECT_TRUE(f.wheel(x, y, -1));
        EXPECT_EQ(list->getScrollOffset(), 24);
        EXPECT_TRUE(f.wheel(x, y, 1));
        EXPECT_TRUE(f.wheel(x, y, 1)) << "taken at the top too, for nothing";
        EXPECT_EQ(list->getScrollOffset(), 0);
        f.drag(x, y, x, y - 100);
        EXPECT_EQ(list->getScrollOffset(), 100);
        // The thumb dragged to the bottom end shows the last row.
        const VSTGUI::CRect thumb = list->getThumbRect();
        const double barX = box.left + thumb.getCenter().x, thumbY = box.top + thumb.getCenter().y;
        f.drag(barX, thumbY, barX, box.bottom + 50);
        EXPECT_EQ(list->getScrollOffset(), list->getMaxScrollOffset());
        ASSERT_TRUE(f.render("barvox-test-registrations-scrolled-" + std::to_string(percent)));
        // A press on the track above the thumb goes up by a box.
        f.click(barX, box.top + 2);
        EXPECT_EQ(list->getScrollOffset(), list->getMaxScrollOffset() - list->getHeight());

        // Rows out of sight take no clicks: below the box is the name field.
        const auto& last = page.ownRows.back();
        list->setScrollOffset(0);
        const VSTGUI::CPoint hidden = EditorFixture::centreOf(last.set[0]);
        EXPECT_GT(hidden.y, box.bottom);
        f.clickView(last.set[0]); // scrolled into sight first
        f.endHold();
        EXPECT_EQ(manualOf(f, 0), digitsOf("88 8000 000"));
        EXPECT_GE(EditorFixture::centreOf(last.set[0]).y, box.top);
        EXPECT_LE(EditorFixture::centreOf(last.set[0]).y, box.bottom);
    }
}

TEST(RegistrationsCapture, captureSetsAManualToWhatTheOrganHasAsOneGroupOfEdits)
{
    EditorWithProcessor rig;
    ASSERT_TRUE(rig.ok());
    EditorFixture& f = rig.f;
    openRegistrations(f);
    auto& page = f.editor->registrations;
    EXPECT_EQ(page.captureButtons[0]->getLabel(), "Capture \u2192 A");
    EXPECT_EQ(page.captureButtons[1]->getLabel(), "Capture \u2192 B");

    // Nothing sent yet: nothing to take.
    f.clickView(page.captureButtons[0]);
    EXPECT_EQ(page.message->getText(), "The organ has had no drawbars yet: nothing to capture");
    EXPECT_EQ(f.calls(), "");

    // The wheel halfway: manual A's 88 8000 000 crossfaded into B's 88 8888 888.
    rig.processor.play(0, 1, 64);
    f.poll();
    EXPECT_EQ(page.organ->getText(), "Organ: 88 8444 444");
    f.clickView(page.captureButtons[0]);
    f.endHold();
    EXPECT_EQ(f.calls(), "[ B103 P103=0.5 B104 P104=0.5 B105 P105=0.5 B106 P106=0.5 B107 "
                         "P107=0.5 B108 P108=0.5 ] E103 E104 E105 E106 E107 E108");
    EXPECT_EQ(manualOf(f, 0), digitsOf("88 8444 444"));
    EXPECT_EQ(page.message->getText(), "Captured 88 8444 444 on manual A");
    ASSERT_TRUE(f.renderScales("barvox-test-registrations-captured"));
    f.clearCalls();
    f.clickView(page.captureButtons[0]);
    f.endHold();
    EXPECT_EQ(f.calls(), "") << "the manual holds it already";
}

TEST(RegistrationsCapture, aDrawbarTheOrganNeverGotStaysAsItIs)
{
    EditorWithProcessor rig;
    ASSERT_TRUE(rig.ok());
    EditorFixture& f = rig.f;
    // A caught drawbar played through is all the organ has had: 16' at position 0.
    f.controller->setSetting(kSettingCaught, kCaughtPlay);
    rig.processor.play(0, 22, 0);
    openRegistrations(f);
    f.poll();
    auto& page = f.editor->registrations;
    EXPECT_EQ(page.organ->getText(), "Organ: 0\u2013 \u2013\u2013\u2013\u2013 \u2013\u2013\u2013");
    f.clickView(page.captureButtons[1]);
    f.endHold();
    EXPECT_EQ(f.calls(), "[ B110 P110=0 ] E110");
    EXPECT_EQ(manualOf(f, 1), digitsOf("08 8888 888"));
}
