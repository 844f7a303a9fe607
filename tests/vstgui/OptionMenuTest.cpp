// Option menus popped up inside the frame: entries, flags, separators, results and callbacks.
#include "VstguiTestSupport.h"

#include "vstgui/lib/controls/coptionmenu.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using vgtest::OffscreenFixture;

namespace
{

// Rows are 22 high below a 4 pixel margin; separators 9.
constexpr double rowCentre(int normalRowsAbove, int separatorsAbove)
{
    return 4. + normalRowsAbove * 22. + separatorsAbove * 9. + 11.;
}

struct MenuFixture : OffscreenFixture
{
    MenuFixture() : OffscreenFixture(CRect(0, 0, 300, 300))
    {
        menu = makeOwned<COptionMenu>();
        menu->addEntry("Settings");
        menu->addSeparator();
        menu->addEntry("100 %", -1, CMenuItem::kChecked);
        menu->addEntry("150 %");
        menu->addEntry("Effective: 150 %", -1, CMenuItem::kDisabled);
    }
    bool open()
    {
        return menu->popup(frame, CPoint(20, 30),
                           [this](COptionMenu* m) { results.push_back(m->getLastResult()); });
    }
    SharedPointer<COptionMenu> menu;
    std::vector<int32_t> results;
};

} // namespace

TEST(VstguiOptionMenu, entriesKeepTheirFlagsAndSeparatorsCount)
{
    MenuFixture f;
    EXPECT_EQ(f.menu->getNbEntries(), 5);
    EXPECT_TRUE(f.menu->getEntry(1)->isSeparator());
    EXPECT_TRUE(f.menu->isCheckEntry(2));
    EXPECT_FALSE(f.menu->getEntry(4)->isEnabled());
    f.menu->checkEntryAlone(3);
    EXPECT_FALSE(f.menu->isCheckEntry(2));
    EXPECT_TRUE(f.menu->isCheckEntry(3));
    EXPECT_EQ(f.menu->getMax(), 4.f);
}

TEST(VstguiOptionMenu, clickingAnEntryReportsItsIndexCountingSeparators)
{
    MenuFixture f;
    ASSERT_TRUE(f.open());
    // The frame keeps the open menu alive when the caller lets go of it.
    f.menu = nullptr;
    // Drawn over the frame's own background at the popup point.
    f.frame->setBackgroundColor(kWhiteCColor);
    ASSERT_TRUE(f.off->render());
    EXPECT_EQ(f.off->pixel(25, 34), CColor(40, 43, 49, 255));
    EXPECT_EQ(f.off->pixel(15, 34), kWhiteCColor);
    EXPECT_TRUE(f.off->writePNG(vgtest::imagePath("option-menu")));
    const CPoint where(40, 30 + rowCentre(2, 1));
    f.off->mouseMove(where);
    f.off->mouseDown(where);
    EXPECT_TRUE(f.results.empty());
    f.off->mouseUp(where);
    EXPECT_EQ(f.results, std::vector<int32_t>{3});
}

TEST(VstguiOptionMenu, clicksOnDisabledEntriesAndSeparatorsDoNotChoose)
{
    MenuFixture f;
    ASSERT_TRUE(f.open());
    f.off->click(CPoint(40, 30 + rowCentre(3, 1)));
    f.off->click(CPoint(40, 30 + 4. + 22. + 4.));
    EXPECT_TRUE(f.results.empty());
    // A press outside the menu dismisses it with -1 and reaches no view.
    f.off->click(CPoint(280, 280));
    EXPECT_EQ(f.results, std::vector<int32_t>{-1});
    EXPECT_EQ(f.menu->getLastResult(), -1);
}

TEST(VstguiOptionMenu, keysMoveOverSelectableRowsAndEscapeCancels)
{
    MenuFixture f;
    ASSERT_TRUE(f.open());
    f.off->key(VirtualKey::Down);
    f.off->key(VirtualKey::Down);
    f.off->key(VirtualKey::Down);
    f.off->key(VirtualKey::Return);
    EXPECT_EQ(f.results, std::vector<int32_t>{3});
    EXPECT_EQ(f.menu->getLastResult(), 3);
    EXPECT_EQ(f.menu->getCurrent()->getTitle(), "150 %");
    ASSERT_TRUE(f.open());
    f.off->key(VirtualKey::Escape);
    EXPECT_EQ(f.results, (std::vector<int32_t>{3, -1}));
}

TEST(VstguiOptionMenu, popupNeedsAnOpenFrameAndEntries)
{
    auto* closed = new CFrame(CRect(0, 0, 100, 100), nullptr);
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("a");
    EXPECT_FALSE(menu->popup(closed, CPoint(0, 0)));
    closed->close();
    OffscreenFixture f;
    auto empty = makeOwned<COptionMenu>();
    EXPECT_FALSE(empty->popup(f.frame, CPoint(0, 0)));
    EXPECT_FALSE(menu->popup(nullptr, CPoint(0, 0)));
}

TEST(VstguiOptionMenu, commandItemRunsItsActionWhenChosen)
{
    OffscreenFixture f(CRect(0, 0, 200, 200));
    auto menu = makeOwned<COptionMenu>();
    int runs = 0;
    auto* item = new CCommandMenuItem("Do it");
    item->setActions([&](CCommandMenuItem*) { ++runs; });
    menu->addEntry(item);
    ASSERT_TRUE(menu->popup(f.frame, CPoint(0, 0)));
    f.off->click(CPoint(30, rowCentre(0, 0)));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(menu->getLastResult(), 0);
}
