// Push, menu and page-close buttons driven as a user does: clicks, drags out and back, cancel,
// hover, keys, and the colours each state draws.
#include "ControlTestSupport.h"

#include "framework/gui/controls/HamburgerButton.h"
#include "framework/gui/controls/PageCloseButton.h"
#include "framework/gui/controls/VectorActionButton.h"

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

using Button = VectorActionButton;

class Buttons : public ControlTest
{
protected:
    // A 100 x 30 button at (20, 20) on a 140 x 70 frame.
    Button* makeButton(double zoom = 1.0)
    {
        openFrame(140, 70, zoom);
        auto* button = add(new Button(CRect(20, 20, 120, 50), &log, 9));
        button->setLabel("Apply");
        return button;
    }
    EditLog log;
};

} // namespace

TEST_F(Buttons, a_click_fires_one_change_to_one_inside_one_edit_and_rests_at_zero)
{
    auto* button = makeButton();
    screen->offscreen->click(px(70, 35));
    EXPECT_EQ(log.calls, "BVE");
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_FLOAT_EQ(log.values[0], 1.0f);
    EXPECT_FLOAT_EQ(button->getValue(), 0.0f);
    EXPECT_FALSE(button->isEditing());
    EXPECT_EQ(frame()->getFocusView(), button);
    EXPECT_EQ(button->getVisualState(), Button::Hover);
}

TEST_F(Buttons, press_drag_and_release_follow_the_pointer_and_fire_only_inside)
{
    struct Step
    {
        char action; // p press, d drag, r release, c cancel, m plain move
        double x, y;
        int state; // visual state after the step
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        const char* calls;
    };
    const Case cases[] = {
        {"out and release outside",
         {{'p', 30, 30, Button::Pressed},
          {'d', 130, 30, Button::Normal},
          {'r', 130, 30, Button::Normal}},
         ""},
        {"out and back in",
         {{'p', 30, 30, Button::Pressed},
          {'d', 70, 60, Button::Normal},
          {'d', 119, 49, Button::Pressed},
          {'r', 119, 49, Button::Hover}},
         "BVE"},
        // Right and bottom edges lie outside.
        {"release on the right edge",
         {{'p', 30, 30, Button::Pressed}, {'r', 120, 30, Button::Normal}},
         ""},
        {"cancel then release",
         {{'p', 30, 30, Button::Pressed},
          {'c', 0, 0, Button::Normal},
          {'r', 30, 30, Button::Normal}},
         ""},
        {"hover without press", {{'m', 30, 30, Button::Hover}, {'m', 5, 5, Button::Normal}}, ""},
    };
    for (const auto& c : cases)
    {
        log.clear();
        auto* button = makeButton();
        for (const auto& s : c.steps)
        {
            switch (s.action)
            {
            case 'p':
                EXPECT_TRUE(press(s.x, s.y)) << c.name;
                break;
            case 'd':
                drag(s.x, s.y);
                break;
            case 'r':
                release(s.x, s.y);
                break;
            case 'c':
                cancel();
                break;
            default:
                hover(s.x, s.y);
                break;
            }
            EXPECT_EQ(button->getVisualState(), s.state) << c.name << " after " << s.action;
        }
        EXPECT_EQ(log.calls, c.calls) << c.name;
        EXPECT_FLOAT_EQ(button->getValue(), 0.0f) << c.name;
    }
}

TEST_F(Buttons, a_right_press_neither_focuses_nor_arms_the_button)
{
    auto* button = makeButton();
    EXPECT_FALSE(press(30, 30, MouseButton::Right));
    release(30, 30, MouseButton::Right);
    EXPECT_EQ(frame()->getFocusView(), nullptr);
    EXPECT_EQ(log.calls, "");
    EXPECT_NE(button->getVisualState(), Button::Pressed);
}

TEST_F(Buttons, space_and_return_fire_once_per_press_and_auto_repeat_does_not)
{
    struct Case
    {
        VirtualKey key;
        bool repeat;
        bool consumed;
        const char* calls;
    };
    const Case cases[] = {
        {VirtualKey::Space, false, true, "BVE"}, {VirtualKey::Return, false, true, "BVE"},
        {VirtualKey::Space, true, false, ""},    {VirtualKey::Return, true, false, ""},
        {VirtualKey::Escape, false, false, ""},  {VirtualKey::Up, false, false, ""},
    };
    for (const auto& c : cases)
    {
        log.clear();
        auto* button = makeButton();
        frame()->setFocusView(button);
        EXPECT_EQ(key(c.key, c.repeat), c.consumed) << int(c.key) << " repeat " << c.repeat;
        EXPECT_EQ(log.calls, c.calls) << int(c.key) << " repeat " << c.repeat;
    }
}

TEST_F(Buttons, each_state_and_style_draws_its_body_and_border_colours)
{
    struct Case
    {
        const char* name;
        int style;
        int state;
        CColor body;
        CColor edge; // the border, or the body where there is none
    };
    const CColor custom(200, 40, 90, 255);
    const Case cases[] = {
        {"secondary-rest", Button::Secondary, Button::Normal, Theme::buttonFill, Theme::border},
        {"secondary-hover", Button::Secondary, Button::Hover, Theme::buttonFillHover,
         Theme::borderHover},
        {"secondary-pressed", Button::Secondary, Button::Pressed, Theme::buttonFillPressed,
         Theme::border},
        {"primary-rest", Button::Primary, Button::Normal, custom, custom},
        {"primary-hover", Button::Primary, Button::Hover, Theme::primaryFillHover,
         Theme::primaryFillHover},
        {"primary-pressed", Button::Primary, Button::Pressed, Theme::primaryFillPressed,
         Theme::primaryFillPressed},
        // Any style but Primary is Secondary.
        {"style-7-rest", 7, Button::Normal, Theme::buttonFill, Theme::border},
    };
    for (const auto& c : cases)
    {
        // At 200 % the one-pixel border covers whole device pixels.
        auto* button = makeButton(2.0);
        button->setStyle(c.style);
        button->setPrimaryColour(custom);
        // Reach each state the way a user does.
        if (c.state != Button::Normal)
            hover(30, 35);
        if (c.state == Button::Pressed)
        {
            press(30, 35);
            frame()->setFocusView(nullptr); // the ring is probed elsewhere
        }
        ASSERT_EQ(button->getVisualState(), c.state) << c.name;
        render(std::string("button-") + c.name);
        EXPECT_EQ(at(30, 35), c.body) << c.name;
        EXPECT_EQ(at(20.25, 35), c.edge) << c.name; // inner half of the border
        EXPECT_EQ(at(19.25, 35), kTestBackground) << c.name;
    }
}

TEST_F(Buttons, labels_use_the_style_font_colour_or_the_custom_one)
{
    struct Case
    {
        int style;
        bool custom;
        CColor text;
    };
    const CColor customText(250, 60, 60, 255);
    const Case cases[] = {
        {Button::Secondary, false, Theme::text},
        {Button::Primary, false, Theme::primaryText},
        {Button::Primary, true, customText},
    };
    for (const auto& c : cases)
    {
        auto* button = makeButton();
        button->setLabel("WWW");
        button->setStyle(c.style);
        if (c.custom)
            button->setFont(18, true, customText);
        render("button-label");
        EXPECT_GT(count(CRect(40, 22, 100, 48), c.text, 12), 4) << c.style << " " << c.custom;
        // No text away from the centred label.
        EXPECT_EQ(count(CRect(22, 22, 34, 48), c.text, 12), 0);
    }
}

TEST_F(Buttons, after_a_click_the_focus_ring_shows_and_the_body_shrinks_by_three)
{
    auto* button = makeButton(2.0);
    render("button-unfocused");
    EXPECT_EQ(at(21.5, 35), Theme::buttonFill);
    screen->offscreen->click(px(30, 35));
    hover(5, 5); // away again, so the body is at rest
    ASSERT_TRUE(button->isFocusShown());
    render("button-focused");
    EXPECT_EQ(at(20.5, 35), Theme::accent); // the ring, 1.5 wide from the edge inwards
    EXPECT_EQ(at(22, 35), kTestBackground); // the gap between ring and body
    EXPECT_EQ(at(23.25, 35), Theme::border);
    EXPECT_EQ(at(30, 35), Theme::buttonFill);
    // A focus highlight shows the ring without focus.
    frame()->setFocusView(nullptr);
    button->setFocusHighlight(true);
    render("button-highlight");
    EXPECT_EQ(at(20.5, 35), Theme::accent);
}

TEST_F(Buttons, forced_state_decides_the_drawing_but_not_the_clicks)
{
    auto* button = makeButton();
    button->setForcedState(Button::Pressed);
    EXPECT_EQ(button->getVisualState(), Button::Pressed);
    render("button-forced");
    EXPECT_EQ(at(30, 35), Theme::buttonFillPressed);
    screen->offscreen->click(px(30, 35));
    EXPECT_EQ(log.calls, "BVE");
    button->setForcedState(0);
    EXPECT_EQ(button->getVisualState(), Button::Hover);
}

TEST_F(Buttons, the_hamburger_draws_three_bars_twenty_long_and_eight_apart)
{
    // 36 x 36: corner radius 10, bars from cx - 10 to cx + 10 at cy - 8, cy, cy + 8.
    openFrame(60, 60, 2.0);
    auto* menu = add(new HamburgerButton(CRect(12, 12, 48, 48), &log, 1));
    const double cx = 30, cy = 30;
    struct Case
    {
        const char* name;
        CColor fill, bar, border;
    };
    const Case cases[] = {
        {"rest", Theme::buttonFill, Theme::textDim, Theme::border},
        {"hover", Theme::buttonFillHover, Theme::text, Theme::borderHover},
        {"pressed", Theme::buttonFillPressed, Theme::text, Theme::border},
        {"focused", Theme::buttonFillPressed, Theme::text, Theme::accent},
    };
    for (const auto& c : cases)
    {
        const std::string name = c.name;
        if (name == "hover")
            hover(15, 30);
        if (name == "pressed")
        {
            press(15, 30);
            // Pressing focuses; only the focus ring would differ, so probe it later.
            frame()->setFocusView(nullptr);
        }
        if (name == "focused")
            frame()->setFocusView(menu);
        render("hamburger-" + name);
        for (double dy : {-8.0, 0.0, 8.0})
        {
            EXPECT_EQ(at(cx, cy + dy), c.bar) << name << " bar " << dy;
            EXPECT_EQ(at(cx - 9.5, cy + dy), c.bar) << name << " left end " << dy;
            EXPECT_EQ(at(cx + 9.5, cy + dy), c.bar) << name << " right end " << dy;
            EXPECT_EQ(at(cx + 11.5, cy + dy), c.fill) << name << " past the end " << dy;
        }
        EXPECT_EQ(at(cx, cy - 4), c.fill) << name;  // between two bars
        EXPECT_EQ(at(cx, cy + 12), c.fill) << name; // below the last one
        EXPECT_EQ(at(12.25, 30), c.border) << name;
        // The corner is cut by the radius of 10.
        EXPECT_EQ(at(13, 13), kTestBackground) << name;
    }
}

TEST_F(Buttons, the_page_close_cross_has_no_background_and_turns_accent_when_hovered)
{
    openFrame(40, 40, 2.0);
    auto* close = add(new PageCloseButton(CRect(10, 10, 28, 28), &log, 2));
    const CRect inside(10, 10, 28, 28);
    render("page-close-rest");
    EXPECT_GT(count(inside, Theme::text, 8), 10);
    EXPECT_EQ(count(inside, Theme::accent, 30), 0);
    EXPECT_EQ(at(11, 11), kTestBackground);
    EXPECT_EQ(at(19, 19), Theme::text); // where the strokes cross

    hover(12, 12);
    render("page-close-hover");
    EXPECT_EQ(count(inside, Theme::text, 8), 0);
    EXPECT_EQ(at(19, 19), Theme::accent);

    screen->offscreen->click(px(12, 12));
    EXPECT_EQ(log.calls, "BVE");
    hover(35, 35);
    render("page-close-focused");
    EXPECT_EQ(at(10.25, 19), Theme::accent); // the ring along the left edge
    EXPECT_EQ(at(19, 19), Theme::text);
    EXPECT_TRUE(close->isFocusShown());
}

TEST_F(Buttons, a_button_outside_any_frame_still_fires_but_takes_no_focus)
{
    auto button = makeOwned<Button>(CRect(0, 0, 80, 30), &log, 1);
    MouseDownEvent down(CPoint(10, 10), MouseButton::Left);
    button->onMouseDownEvent(down);
    EXPECT_TRUE(down.consumed);
    EXPECT_FALSE(button->isFocusShown());
    MouseUpEvent up(CPoint(10, 10), MouseButton::Left);
    button->onMouseUpEvent(up);
    KeyboardEvent space;
    space.virt = VirtualKey::Space;
    button->onKeyboardEvent(space);
    button->setLabel("x");
    button->draw(nullptr);
    EXPECT_EQ(log.calls, "BVEBVE");
}
