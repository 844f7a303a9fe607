// The scroll list driven as a user does: the wheel, a drag on its background, the scroll bar's
// thumb and track, the keys, rows out of sight clipped and taking no clicks, and a content
// height that changes.
#include "ControlTestSupport.h"

#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorScrollList.h"

#include "vstgui/lib/cframe.h"

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

// A list 200 x 100 at (10, 20) in a 240 x 160 frame, with 20 rows of 20: a label and a button.
class ScrollList : public ControlTest
{
protected:
    void makeList(double zoom = 1.0)
    {
        openFrame(240, 160, zoom);
        list = add(new VectorScrollList(CRect(10, 20, 210, 120)));
        for (int i = 0; i < kRows; ++i)
        {
            const double y = 20.0 * i;
            auto* label = new VectorLabel(CRect(0, y, 100, y + 18), "Row " + std::to_string(i));
            list->getContent()->addView(label);
            auto* b = new VectorActionButton(CRect(120, y, 180, y + 18), &log, i);
            b->setLabel("Go");
            list->getContent()->addView(b);
            buttons.push_back(b);
        }
        list->setContentHeight(20.0 * kRows);
    }

    static constexpr int kRows = 20;
    EditLog log;
    VectorScrollList* list = nullptr;
    std::vector<VectorActionButton*> buttons;
};

} // namespace

TEST_F(ScrollList, the_wheel_scrolls_by_its_step_within_the_content_and_leaves_a_short_list_alone)
{
    makeList();
    EXPECT_EQ(list->getContentWidth(),
              200 - VectorScrollList::kBarWidth - VectorScrollList::kBarGap);
    EXPECT_EQ(list->getMaxScrollOffset(), 300);
    const struct
    {
        double delta, offset;
    } steps[] = {{-1, 24}, {-2, 72}, {1, 48}, {5, 0}, {-100, 300}, {-1, 300}};
    for (const auto& s : steps)
    {
        EXPECT_TRUE(wheel(60, 60, s.delta));
        EXPECT_EQ(list->getScrollOffset(), s.offset) << s.delta;
    }
    EXPECT_EQ(list->getContent()->getViewSize().top, -300);
    // Over a button the wheel still scrolls: buttons take none.
    list->setScrollOffset(0);
    EXPECT_TRUE(wheel(150, 30, -1));
    EXPECT_EQ(list->getScrollOffset(), 24);
    EXPECT_FALSE(wheel(230, 60, -1)) << "outside the list";

    // Content that fits: nothing to scroll, no bar, the wheel goes on.
    list->setContentHeight(80);
    EXPECT_EQ(list->getScrollOffset(), 0) << "held to what the new height allows";
    EXPECT_TRUE(list->getTrackRect().isEmpty());
    EXPECT_FALSE(wheel(60, 60, -1));
}

TEST_F(ScrollList, rows_out_of_sight_are_clipped_and_take_no_clicks)
{
    makeList();
    list->setScrollOffset(35);
    render("scroll-list-offset");
    // Row 2 (content 40..58) is at 25..43 in the list: its button at frame y 45..63.
    screen->offscreen->click(px(160, 50));
    EXPECT_EQ(log.calls, "BVE");
    EXPECT_EQ(log.values.size(), 1u);
    // Row 1 is scrolled half out: its button's visible part takes the click.
    log.clear();
    screen->offscreen->click(px(160, 21));
    EXPECT_EQ(log.calls, "BVE");
    // Above and below the box nothing of the list is hit, nor drawn.
    log.clear();
    screen->offscreen->click(px(160, 15));
    screen->offscreen->click(px(160, 125));
    EXPECT_EQ(log.calls, "");
    EXPECT_EQ(count(CRect(10, 0, 210, 20), Theme::buttonFill, 4), 0);
    EXPECT_EQ(count(CRect(10, 120, 210, 160), Theme::buttonFill, 4), 0);
    EXPECT_GT(count(CRect(130, 20, 190, 120), Theme::buttonFill, 4), 0);
    // A button scrolled into sight.
    list->scrollToShow(buttons[15]->getViewSize());
    EXPECT_EQ(list->getScrollOffset(), 20.0 * 15 + 18 - 100);
    list->scrollToShow(buttons[2]->getViewSize());
    EXPECT_EQ(list->getScrollOffset(), 40);
    list->scrollToShow(buttons[3]->getViewSize());
    EXPECT_EQ(list->getScrollOffset(), 40) << "already in sight";
}

TEST_F(ScrollList, a_drag_on_the_background_moves_the_content_with_the_pointer)
{
    makeList();
    EXPECT_TRUE(press(50, 100)); // over a label: the list's own
    drag(50, 70);
    EXPECT_EQ(list->getScrollOffset(), 30);
    drag(50, -500);
    EXPECT_EQ(list->getScrollOffset(), 300);
    drag(50, 90);
    EXPECT_EQ(list->getScrollOffset(), 10);
    release(50, 90);
    EXPECT_EQ(log.calls, "") << "no button heard of it";
    EXPECT_EQ(frame()->getFocusView(), list) << "the keys go to the list now";
    const struct
    {
        VirtualKey key;
        double offset;
    } keys[] = {{VirtualKey::Down, 34}, {VirtualKey::PageDown, 134}, {VirtualKey::End, 300},
                {VirtualKey::Up, 276},  {VirtualKey::PageUp, 176},   {VirtualKey::Home, 0}};
    for (const auto& k : keys)
    {
        EXPECT_TRUE(key(k.key));
        EXPECT_EQ(list->getScrollOffset(), k.offset);
    }
    EXPECT_FALSE(key(VirtualKey::Left)) << "other keys go on";
    // A drag that the frame cancels ends; the next move is nobody's.
    press(50, 100);
    EXPECT_TRUE(cancel());
    drag(50, 20);
    EXPECT_EQ(list->getScrollOffset(), 0);
}

TEST_F(ScrollList, the_bar_shows_how_much_is_in_sight_and_its_thumb_and_track_scroll)
{
    for (const double zoom : {1.0, 2.0})
    {
        makeList(zoom);
        const CRect track = list->getTrackRect();
        const CRect thumb = list->getThumbRect();
        EXPECT_EQ(track, CRect(194, 0, 200, 100));
        // A quarter of the content is in sight: a quarter of the track.
        EXPECT_EQ(thumb, CRect(194, 0, 200, 25));
        render(zoom == 1.0 ? "scroll-list-100" : "scroll-list-200");
        EXPECT_TRUE(near(at(207, 30), Theme::border, 4)) << "the thumb, frame x 207";
        EXPECT_TRUE(near(at(207, 100), Theme::track, 4)) << "the track below it";

        // The thumb dragged half its travel scrolls half the way.
        EXPECT_TRUE(press(207, 30));
        drag(207, 30 + 37.5);
        EXPECT_EQ(list->getScrollOffset(), 150);
        render(zoom == 1.0 ? "scroll-list-dragging-100" : "scroll-list-dragging-200");
        EXPECT_TRUE(near(at(207, 20 + list->getThumbRect().getCenter().y), Theme::textDim, 4))
            << "lighter while held";
        release(207, 67.5);
        EXPECT_EQ(log.calls, "");

        // Presses on the track beside the thumb page by a box.
        EXPECT_TRUE(press(207, 118));
        release(207, 118);
        EXPECT_EQ(list->getScrollOffset(), 250);
        EXPECT_TRUE(press(207, 22));
        release(207, 22);
        EXPECT_EQ(list->getScrollOffset(), 150);
    }
}
