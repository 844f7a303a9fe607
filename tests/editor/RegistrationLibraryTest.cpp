// The player's registration library: its lines read and written back, damaged lines named and
// kept, names of every kind, and the file on disk (made where missing, changed by the player
// meanwhile, unreadable, unwritable) with nothing lost.
#include "product/RegistrationLibrary.h"

#include "support/UserFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace vxm::barvox;
namespace fs = std::filesystem;

namespace
{

const DrawbarPositions kJazz = {8, 8, 8, 0, 0, 0, 0, 0, 0};
const DrawbarPositions kFlute = {0, 0, 5, 3, 2, 0, 0, 0, 0};

} // namespace

TEST(RegistrationLibrary, readsRegistrationsKeepsNotesAndNamesEachDamagedLine)
{
    const std::string file = "# my organ\n"
                             "88 8000 000 My jazz\n"
                             "\n"
                             "  00 5320 000\tFlute  \n" // blanks around are no part of the name
                             "88 8000 000\n"            // no name
                             "88 8000 009 Too far\n"    // a 9
                             "888000000 Ungrouped\n"
                             "88 8000 000 Bad \xC3 byte\n"
                             "88 8000 000 Control \x01 char\n"
                             "Just words\n"
                             "80 8000 000 Pedal \xE2\x80\x93 bass \xE6\xA5\xBD\n";
    RegistrationLibrary lib;
    lib.parse(file);
    const std::vector<OwnRegistration> expected = {
        {"My jazz", kJazz},
        {"Flute", kFlute},
        {"Pedal \xE2\x80\x93 bass \xE6\xA5\xBD", {8, 0, 8, 0, 0, 0, 0, 0, 0}},
    };
    EXPECT_EQ(lib.registrations(), expected);
    EXPECT_EQ(lib.damagedLines(), (std::vector<size_t>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(lib.text(), file) << "written back exactly as read";

    // A file without its last line end, with CR LF line ends and a byte order mark.
    lib.parse("\xEF\xBB\xBF"
              "88 8000 000 My jazz\r\n00 5320 000 Flute");
    EXPECT_EQ(lib.registrations(),
              (std::vector<OwnRegistration>{{"My jazz", kJazz}, {"Flute", kFlute}}));
    EXPECT_TRUE(lib.damagedLines().empty());
    bool replaced = true;
    ASSERT_TRUE(lib.save({"Full", {8, 8, 8, 8, 8, 8, 8, 8, 8}}, replaced));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(lib.text(), "\xEF\xBB\xBF"
                          "88 8000 000 My jazz\r\n00 5320 000 Flute\n88 8888 888 Full\r\n")
        << "a new line ends as the file's lines do";
}

TEST(RegistrationLibrary, savingReplacesByNameOrAddsAndRemovingTakesExactlyThatOne)
{
    RegistrationLibrary lib;
    lib.parse("88 8000 000 My jazz\nnot one\n00 5320 000 Flute\n");
    bool replaced = false;
    ASSERT_TRUE(lib.save({"  Flute ", kJazz}, replaced));
    EXPECT_TRUE(replaced);
    ASSERT_TRUE(lib.save({"Ballad", {8, 3, 8, 0, 0, 0, 0, 0, 0}}, replaced));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(lib.text(), "88 8000 000 My jazz\nnot one\n88 8000 000 Flute\n83 8000 000 Ballad\n");

    EXPECT_FALSE(lib.remove({"Flute", kFlute})) << "no longer those positions";
    ASSERT_TRUE(lib.remove({"My jazz", kJazz}));
    EXPECT_EQ(lib.text(), "not one\n88 8000 000 Flute\n83 8000 000 Ballad\n");
    EXPECT_EQ(lib.damagedLines(), (std::vector<size_t>{1})) << "the damaged line moved up";

    // Names of every kind: long, UTF-8 of all lengths; and what is no name.
    const std::string longName(5000, 'x');
    const std::string utf8 = "K\xC3\xA4se \xE6\xA5\xBD\xE5\x99\xA8 \xF0\x9F\x8E\xB9";
    for (const std::string& name : {longName, utf8})
    {
        ASSERT_TRUE(lib.save({name, kFlute}, replaced));
        RegistrationLibrary again;
        again.parse(lib.text());
        EXPECT_EQ(again.registrations().back(), (OwnRegistration{name, kFlute}));
    }
    const char* refused[] = {"",         "   ",      "\t",           "two\nlines", "cr\rhere",
                             "bad \xC3", "\xC0\xAF", "\xED\xA0\x80", "del\x7F",    "c1 \xC2\x85"};
    const std::string before = lib.text();
    for (const char* name : refused)
    {
        EXPECT_FALSE(lib.save({name, kJazz}, replaced)) << name;
        EXPECT_FALSE(isValidRegistrationName(name)) << name;
    }
    EXPECT_FALSE(lib.save({"Nine", {9, 0, 0, 0, 0, 0, 0, 0, 0}}, replaced));
    EXPECT_EQ(lib.text(), before);
    EXPECT_EQ(registrationText({0, 0, 4, 5, 4, 4, 2, 2, 2}), "00 4544 222");
}

TEST(RegistrationLibraryFile, aMissingFileIsMadeWithItsFoldersAndChangesByThePlayerAreKept)
{
    mfk::test::UserFolder user;
    const fs::path path = user.productFolder() / "registrations.txt";
    EXPECT_EQ(fs::path(RegistrationLibraryFile::defaultPath()), path);

    RegistrationLibraryFile file(RegistrationLibraryFile::defaultPath());
    EXPECT_FALSE(file.refresh()) << "nothing there: an empty library";
    EXPECT_TRUE(file.readable());
    bool replaced = false;
    ASSERT_TRUE(file.save({"My jazz", kJazz}, replaced)) << file.problem();
    EXPECT_EQ(mfk::test::readBytes(path), "88 8000 000 My jazz\n");
    for (const auto& entry : fs::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename(), "registrations.txt") << "no temporary file is left";

    // The player edits the file meanwhile: the page's next refresh shows it, and the next save
    // keeps it.
    mfk::test::writeBytes(path, "# mine\n88 8000 000 My jazz\n00 5320 000 Flute\n");
    EXPECT_TRUE(file.refresh());
    EXPECT_EQ(file.library().registrations().size(), 2u);
    EXPECT_FALSE(file.refresh()) << "unchanged since";
    mfk::test::writeBytes(path, "# mine\n88 8000 000 My jazz\n00 5320 000 Flute\nbroken\n");
    ASSERT_TRUE(file.save({"Ballad", {8, 3, 8, 0, 0, 0, 0, 0, 0}}, replaced)) << file.problem();
    EXPECT_EQ(mfk::test::readBytes(path),
              "# mine\n88 8000 000 My jazz\n00 5320 000 Flute\nbroken\n83 8000 000 Ballad\n");
    EXPECT_EQ(file.library().damagedLines(), (std::vector<size_t>{4}));

    ASSERT_TRUE(file.remove({"Flute", kFlute})) << file.problem();
    EXPECT_EQ(mfk::test::readBytes(path),
              "# mine\n88 8000 000 My jazz\nbroken\n83 8000 000 Ballad\n");
    mfk::test::writeBytes(path, "83 8000 000 Ballad\n");
    EXPECT_FALSE(file.remove({"My jazz", kJazz})) << "gone from the file meanwhile";
    EXPECT_EQ(file.problem(), "\u201CMy jazz\u201D is no longer in the file");
    EXPECT_EQ(mfk::test::readBytes(path), "83 8000 000 Ballad\n");
}

TEST(RegistrationLibraryFile, aFileThatCannotBeReadOrWrittenLosesNothing)
{
    mfk::test::UserFolder user;
    bool replaced = false;
    {
        // A folder where the file should be: it cannot be read, so it is never written.
        const fs::path path = user.path() / "a" / "registrations.txt";
        fs::create_directories(path);
        RegistrationLibraryFile file(path.string());
        file.refresh();
        EXPECT_FALSE(file.readable());
        EXPECT_NE(file.problem().find("registrations.txt"), std::string::npos) << file.problem();
        EXPECT_FALSE(file.save({"My jazz", kJazz}, replaced));
        EXPECT_TRUE(fs::is_directory(path));
    }
    {
        // A file where its folder should be: read as missing, the write fails and says where.
        const fs::path blocked = user.path() / "b";
        mfk::test::writeBytes(blocked, "not a folder");
        RegistrationLibraryFile file((blocked / "registrations.txt").string());
        file.refresh();
        EXPECT_FALSE(file.save({"My jazz", kJazz}, replaced));
        EXPECT_NE(file.problem().find(blocked.filename().string()), std::string::npos)
            << file.problem();
        EXPECT_TRUE(file.library().registrations().empty());
        EXPECT_EQ(mfk::test::readBytes(blocked), "not a folder");
    }
    {
        // Larger than the limit: not read, and not written over.
        const fs::path path = user.path() / "c" / "registrations.txt";
        const std::string big(RegistrationLibraryFile::kSizeLimit + 1, '#');
        mfk::test::writeBytes(path, big);
        RegistrationLibraryFile file(path.string());
        file.refresh();
        EXPECT_FALSE(file.readable());
        EXPECT_FALSE(file.save({"My jazz", kJazz}, replaced));
        EXPECT_EQ(fs::file_size(path), big.size());
    }
}

#if !defined(_WIN32)
// A folder the user may not write into; as root the check runs as another user.
TEST(RegistrationLibraryFileDeathTest, aFolderThatRefusesTheWriteKeepsTheFileAndSaysWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mfk::test::UserFolder user;
    const fs::path path = user.productFolder() / "registrations.txt";
    mfk::test::writeBytes(path, "88 8000 000 My jazz\n");
    fs::permissions(user.path(), fs::perms::all);
    fs::permissions(user.productFolder().parent_path(), fs::perms::all);
    chmod(user.productFolder().c_str(), 0555);
    chmod(path.c_str(), 0444);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && seteuid(65534) != 0)
                std::_Exit(3);
            RegistrationLibraryFile file(path.string());
            file.refresh();
            bool replaced = false;
            const bool saved = file.save({"Flute", kFlute}, replaced);
            std::fprintf(stderr, "%s|%zu\n", file.problem().c_str(),
                         file.library().registrations().size());
            std::_Exit(saved ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "barvox: Permission denied\\|1");
    EXPECT_EQ(mfk::test::readBytes(path), "88 8000 000 My jazz\n");
    chmod(user.productFolder().c_str(), 0755);
}
#endif
