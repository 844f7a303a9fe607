// The Windows side of the toolkit start: the resources folder found through the module handle
// (GetModuleFileNameW, GetFileAttributesW, UTF-8 conversion), also below folders whose names are
// not ASCII, the bundle's fonts as a private collection, and VSTGUI started once per start.
#include "framework/gui/Toolkit.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/VectorViewBase.h"
#include "platform/Platform.h"

#include "vstgui/lib/platform/win32/win32factory.h"
#include "vstgui/lib/vstguiinit.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace mfk::gui;

namespace
{
int initCalls = 0;
int exitCalls = 0;
} // namespace

extern "C" void __real__ZN6VSTGUI4initEPv(void* instance);
extern "C" void __real__ZN6VSTGUI4exitEv();
extern "C" void __wrap__ZN6VSTGUI4initEPv(void* instance)
{
    ++initCalls;
    __real__ZN6VSTGUI4initEPv(instance);
}
extern "C" void __wrap__ZN6VSTGUI4exitEv()
{
    ++exitCalls;
    __real__ZN6VSTGUI4exitEv();
}

namespace
{

std::string utf8(const fs::path& p)
{
    const std::wstring w = p.wstring();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, out.data(), n, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

const fs::path kBuiltModule = fs::u8path(MFK_BUNDLE_DIR "/Contents/x86_64-win/vxm_barvox.vst3");
const fs::path kBuiltFonts = fs::u8path(MFK_BUNDLE_DIR "/Contents/Resources/Fonts");

// A bundle-shaped tree X.vst3\Contents\x86_64-win below a fresh temporary folder whose name is
// not ASCII (accents and CJK letters), removed afterwards.
class TempBundle
{
public:
    TempBundle()
    {
        root = fs::temp_directory_path() /
               fs::u8path("Orgel-Zubeh\xC3\xB6r \xE9\xA2\xA8\xE7\x90\xB4-" +
                          std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++));
        fs::create_directories(moduleDir());
    }
    ~TempBundle()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path moduleDir() const { return root / "X.vst3" / "Contents" / "x86_64-win"; }
    fs::path modulePath() const { return moduleDir() / "X.vst3"; }
    fs::path resources() const { return root / "X.vst3" / "Contents" / "Resources"; }

    fs::path root;
    static inline int counter = 0;
};

} // namespace

TEST(ResourcesFolderWin, bundle_layouts_give_the_folder_beside_or_inside_the_module_folder)
{
    struct Case
    {
        const char* what;
        bool fontsFolder;
        bool fontsFile;
        const char* expectedTail; // after the module folder and its separator
    };
    const Case cases[] = {
        {"Fonts folder beside the module folder", true, false, "..\\Resources\\"},
        {"a Fonts file counts too", false, true, "..\\Resources\\"},
        {"no Fonts: the module folder's Resources, unchecked", false, false, "Resources\\"},
    };
    for (const Case& c : cases)
    {
        TempBundle bundle;
        fs::create_directories(bundle.resources());
        if (c.fontsFolder)
            fs::create_directories(bundle.resources() / "Fonts");
        if (c.fontsFile)
            std::ofstream(bundle.resources() / "Fonts") << "x";
        EXPECT_EQ(resourcesFolderForModule(utf8(bundle.modulePath())),
                  utf8(bundle.moduleDir()) + "\\" + c.expectedTail)
            << c.what;
    }
}

TEST(ResourcesFolderWin, a_path_with_forward_slashes_only_splits_at_the_last_slash)
{
    EXPECT_EQ(resourcesFolderForModule("Z:/gfw-no-such/X.vst3/Contents/x86_64-win/X.vst3"),
              "Z:/gfw-no-such/X.vst3/Contents/x86_64-win/Resources\\");
    EXPECT_EQ(resourcesFolderForModule("X.vst3"), "Resources\\");
}

TEST(PlatformWin, separators_and_existence_of_paths_that_are_not_ascii)
{
    EXPECT_TRUE(mfk::platform::isPathSeparator('\\'));
    EXPECT_TRUE(mfk::platform::isPathSeparator('/'));
    EXPECT_FALSE(mfk::platform::isPathSeparator(':'));
    TempBundle bundle;
    EXPECT_TRUE(mfk::platform::pathExists(utf8(bundle.moduleDir())));
    EXPECT_FALSE(mfk::platform::pathExists(utf8(bundle.moduleDir() / "missing")));
    EXPECT_FALSE(mfk::platform::pathExists(""));
}

// The built module copied into a bundle below a folder with accents and CJK letters, loaded
// as a host loads it: its handle names its file, and its resources are found, fonts and all.
TEST(ResourcesFolderWin, a_module_below_a_folder_that_is_not_ascii_finds_its_resources)
{
    TempBundle bundle;
    fs::copy_file(kBuiltModule, bundle.modulePath());
    fs::create_directories(bundle.resources());
    fs::copy(kBuiltFonts, bundle.resources() / "Fonts");

    HMODULE module = LoadLibraryW(bundle.modulePath().wstring().c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(mfk::platform::moduleFilePath(module), utf8(bundle.modulePath()));
    const std::string folder = resourcesFolder(module);
    EXPECT_EQ(folder, utf8(bundle.moduleDir()) + "\\..\\Resources\\");

    // The toolkit of this program started with that handle takes the bundle's fonts.
    initToolkit(module);
    const auto* factory = VSTGUI::getPlatformFactory().asWin32Factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getResourceBasePath(), folder);
    const auto families = factory->getResourceFontFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), "Roboto"), families.end());
    EXPECT_EQ(uiFontFamily(), "Roboto");
    shutdownToolkit();
    FreeLibrary(module);
}

TEST(ResourcesFolderWin, the_built_bundle_ships_its_fonts_beside_the_module_folder)
{
    ASSERT_TRUE(fs::exists(kBuiltFonts / "Roboto-Regular.ttf"));
    EXPECT_EQ(resourcesFolderForModule(MFK_BUNDLE_DIR "/Contents/x86_64-win/vxm_barvox.vst3"),
              MFK_BUNDLE_DIR "/Contents/x86_64-win/..\\Resources\\");
}

class ToolkitLifecycleWin : public ::testing::Test
{
protected:
    void SetUp() override { initCalls = exitCalls = 0; }
    void TearDown() override { shutdownToolkit(); }
};

TEST_F(ToolkitLifecycleWin, vstgui_starts_once_per_start_and_again_after_a_shutdown)
{
    shutdownToolkit(); // not started: VSTGUI is left alone
    EXPECT_EQ(exitCalls, 0);
    EXPECT_EQ(uiFontFamily(), "Segoe UI");
    initToolkit(nullptr);
    initToolkit(nullptr);
    EXPECT_TRUE(toolkitReady());
    EXPECT_EQ(initCalls, 1);
    shutdownToolkit();
    shutdownToolkit();
    EXPECT_EQ(exitCalls, 1);
    EXPECT_FALSE(VectorViewBase::fontsReady());
    EXPECT_EQ(uiFontFamily(), "Segoe UI");
    initToolkit(nullptr);
    EXPECT_EQ(initCalls, 2);
    EXPECT_TRUE(VectorViewBase::fontsReady());
}

TEST(Win32Factory, a_fonts_folder_becomes_a_private_collection_and_an_empty_one_none)
{
    VSTGUI::init(nullptr);
    const auto* factory = VSTGUI::getPlatformFactory().asWin32Factory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(VSTGUI::getPlatformFactory().asLinuxFactory(), nullptr);
    ASSERT_NE(factory->getDirectWriteFactory(), nullptr);

    TempBundle withFonts;
    fs::create_directories(withFonts.resources());
    fs::copy(kBuiltFonts, withFonts.resources() / "Fonts");
    // The missing trailing backslash is added.
    factory->setResourceBasePath(utf8(withFonts.resources()).c_str());
    EXPECT_EQ(factory->getResourceBasePath(), utf8(withFonts.resources()) + "\\");
    EXPECT_EQ(factory->getResourceFontFamilies(), std::vector<std::string>{"Roboto"});
    bool listed = false;
    factory->getAllFontFamilies(
        [&](const std::string& name)
        {
            listed = listed || name == "Roboto";
            return true;
        });
    EXPECT_TRUE(listed);

    TempBundle empty;
    fs::create_directories(empty.resources() / "Fonts");
    factory->setResourceBasePath((utf8(empty.resources()) + "\\").c_str());
    EXPECT_TRUE(factory->getResourceFontFamilies().empty());
    VSTGUI::exit();
    EXPECT_EQ(factory->getResourceBasePath(), "");
}
