// Toolkit start and stop, the resources folder of a module, and the choice of the UI family.
#include "framework/gui/Toolkit.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/VectorViewBase.h"

#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/vstguiinit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace mfk::gui;

// The test binary is linked with --wrap for VSTGUI::init and VSTGUI::exit, so every call into
// them passes through these counters first.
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

// A bundle-shaped folder tree in a fresh temporary folder, removed afterwards.
class TempBundle
{
public:
    TempBundle()
    {
        root = fs::temp_directory_path() /
               ("gfw-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(root / "X.vst3" / "Contents" / "x86_64-linux");
    }
    ~TempBundle() { fs::remove_all(root); }

    std::string modulePath() const
    {
        return (root / "X.vst3" / "Contents" / "x86_64-linux" / "X.so").string();
    }
    std::string moduleDir() const
    {
        return (root / "X.vst3" / "Contents" / "x86_64-linux").string() + "/";
    }
    fs::path resources() const { return root / "X.vst3" / "Contents" / "Resources"; }

    fs::path root;
    static inline int counter = 0;
};

} // namespace

TEST(ResourcesFolder, fonts_beside_the_module_folder_give_the_bundle_resources_with_two_dots)
{
    TempBundle bundle;
    fs::create_directories(bundle.resources() / "Fonts");
    EXPECT_EQ(resourcesFolderForModule(bundle.modulePath()), bundle.moduleDir() + "../Resources/");
}

TEST(ResourcesFolder, a_fonts_file_counts_as_well_as_a_folder)
{
    TempBundle bundle;
    fs::create_directories(bundle.resources());
    std::ofstream(bundle.resources() / "Fonts") << "x";
    EXPECT_EQ(resourcesFolderForModule(bundle.modulePath()), bundle.moduleDir() + "../Resources/");
}

TEST(ResourcesFolder, without_fonts_the_module_folder_resources_is_used_unchecked)
{
    TempBundle bundle;
    fs::create_directories(bundle.resources()); // Resources without Fonts does not count
    EXPECT_EQ(resourcesFolderForModule(bundle.modulePath()), bundle.moduleDir() + "Resources/");
}

TEST(ResourcesFolder, a_path_without_separator_gives_a_relative_folder)
{
    // Relative to the working folder: one without ../Resources/Fonts, unlike the test
    // program's own.
    TempBundle bundle;
    const fs::path previous = fs::current_path();
    fs::current_path(bundle.root);
    EXPECT_EQ(resourcesFolderForModule("gfw-no-such-module.so"), "Resources/");
    fs::current_path(previous);
}

TEST(ResourcesFolder, the_module_handle_names_the_file_this_code_was_loaded_from)
{
    // Here the code is linked into the test program itself, which sits in Contents/<arch>/ of
    // a bundle of its own.
    const std::string folder = resourcesFolder(nullptr);
    ASSERT_GT(folder.size(), std::string("../Resources/").size());
    EXPECT_EQ(folder.substr(folder.size() - 13), "../Resources/");
    EXPECT_EQ(fs::canonical(folder),
              fs::canonical("/proc/self/exe").parent_path().parent_path() / "Resources")
        << folder;
}

TEST(ResourcesFolder, the_built_bundle_ships_its_fonts_beside_the_module_folder)
{
    const std::string module = MFK_BUNDLE_DIR "/Contents/x86_64-linux/vxm_barvox.so";
    if (!fs::exists(MFK_BUNDLE_DIR "/Contents/Resources/Fonts"))
        GTEST_SKIP() << "bundle not built in this tree";
    EXPECT_EQ(resourcesFolderForModule(module),
              MFK_BUNDLE_DIR "/Contents/x86_64-linux/../Resources/");
}

TEST(FontFamilyChoice, only_the_exact_name_roboto_counts)
{
    struct Case
    {
        std::vector<std::string> families;
        const char* expected;
    };
    const Case cases[] = {
        {{"Roboto"}, "Roboto"},
        {{"DejaVu Sans", "Roboto Condensed", "Roboto"}, "Roboto"},
        {{"roboto"}, "Segoe UI"},
        {{"ROBOTO"}, "Segoe UI"},
        {{"Roboto Condensed"}, "Segoe UI"},
        {{"Roboto "}, "Segoe UI"},
        {{}, "Segoe UI"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseUiFontFamily(c.families), c.expected)
            << (c.families.empty() ? "(none)" : c.families.back());
}

class ToolkitLifecycle : public ::testing::Test
{
protected:
    void SetUp() override { initCalls = exitCalls = 0; }
    void TearDown() override { shutdownToolkit(); }
};

TEST_F(ToolkitLifecycle, starts_with_the_fallback_family_and_nothing_ready)
{
    shutdownToolkit(); // not started: VSTGUI is left alone
    EXPECT_EQ(exitCalls, 0);
    EXPECT_FALSE(toolkitReady());
    EXPECT_FALSE(VectorViewBase::fontsReady());
    EXPECT_EQ(uiFontFamily(), "Segoe UI");
}

TEST_F(ToolkitLifecycle, init_chooses_roboto_and_a_second_init_changes_nothing)
{
    initToolkit(nullptr);
    EXPECT_TRUE(toolkitReady());
    EXPECT_TRUE(VectorViewBase::fontsReady());
    EXPECT_EQ(uiFontFamily(), "Roboto");
    initToolkit(nullptr);
    EXPECT_TRUE(toolkitReady());
    EXPECT_EQ(uiFontFamily(), "Roboto");
    EXPECT_EQ(initCalls, 1);
}

TEST_F(ToolkitLifecycle, shutdown_resets_everything_and_a_new_init_chooses_again)
{
    initToolkit(nullptr);
    shutdownToolkit();
    EXPECT_FALSE(toolkitReady());
    EXPECT_FALSE(VectorViewBase::fontsReady());
    EXPECT_EQ(uiFontFamily(), "Segoe UI");
    shutdownToolkit(); // a second shutdown does not stop VSTGUI again
    EXPECT_EQ(exitCalls, 1);
    initToolkit(nullptr);
    EXPECT_TRUE(toolkitReady());
    EXPECT_EQ(uiFontFamily(), "Roboto");
    EXPECT_EQ(initCalls, 2);
}

TEST_F(ToolkitLifecycle, the_bundle_fonts_are_the_only_families_enumerated)
{
    // The test program's fontconfig sees no font of the system; Pango adds the generic names.
    initToolkit(nullptr);
    const std::set<std::string> generic = {"Sans", "Serif", "Monospace", "System-ui"};
    std::vector<std::string> families;
    VSTGUI::getPlatformFactory().getAllFontFamilies(
        [&](const std::string& name)
        {
            if (!generic.count(name))
                families.push_back(name);
            return true;
        });
    EXPECT_EQ(families, std::vector<std::string>{"Roboto"});
}

TEST_F(ToolkitLifecycle, the_resources_folder_becomes_the_toolkit_resource_path)
{
    initToolkit(nullptr);
    const auto* factory = VSTGUI::getPlatformFactory().asLinuxFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->getResourcePath(), resourcesFolder(nullptr));
}

TEST(VectorViewBase, with_the_bundle_fonts_folder_the_family_is_roboto_and_chosen_once)
{
    // The test program's own bundle, not a copy in a temporary folder: fontconfig keeps a face
    // for the life of the process, and one whose file is gone may still be matched later.
    const std::string folder = resourcesFolderForModule(fs::canonical("/proc/self/exe").string());

    VSTGUI::init(nullptr);
    VectorViewBase::ensureToolkitInitialised(folder);
    EXPECT_TRUE(VectorViewBase::fontsReady());
    EXPECT_EQ(VectorViewBase::fontFamily(), "Roboto");
    EXPECT_EQ(VSTGUI::getPlatformFactory().asLinuxFactory()->getResourcePath(), folder);
    // A second call does nothing, even with another folder.
    VectorViewBase::ensureToolkitInitialised("/nonexistent/");
    EXPECT_EQ(VSTGUI::getPlatformFactory().asLinuxFactory()->getResourcePath(), folder);
    VectorViewBase::forgetFonts();
    VSTGUI::exit();
}
