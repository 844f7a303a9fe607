// The vertical slider: its geometry, the thumb and filled part drawn at 0, 0.5 and 1 in both
// fill directions, grabbing and jumping, stepped drags, cancel, keys, wheel and the strips.
#include "ControlTestSupport.h"

#include "framework/gui/controls/VectorVSlider.h"

#include <cmath>
#include <limits>
#include <set>

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

using Slider = VectorVSlider;

// A 40 x 200 slider at (10, 10) on a 60 x 220 frame; centre x 30.
class VSlider : public ControlTest
{
protected:
    Slider* makeSlider(double zoom = 1.0, bool strips = true)
    {
        openFrame(60, 220, zoom);
        slider = add(new Slider(CRect(10, 10, 50, 210), &log, 12));
        slider->setShowTitle(strips);
        slider->setShowValue(strips);
        return slider;
    }
    EditLog log;
    Slider* slider = nullptr;
};

constexpr double kCx = 30;

} // namespace

TEST_F(VSlider, the_thumb_travels_between_the_strips_one_pixel_clear_of_them)
{
    struct Case
    {
        int direction;
        float value;
        double thumbY;
    };
    // With both strips and the default radius of 11: tt = 10 + 30, tb = 210 - 30.
    const Case cases[] = {
        {Slider::FromBottom, 0.0f, 180}, {Slider::FromBottom, 0.5f, 110},
        {Slider::FromBottom, 1.0f, 40},  {Slider::FromTop, 0.0f, 40},
        {Slider::FromTop, 0.5f, 110},    {Slider::FromTop, 1.0f, 180},
    };
    for (const auto& c : cases)
    {
        makeSlider();
        slider->setFillDirection(c.direction);
        slider->setValue(c.value);
        EXPECT_DOUBLE_EQ(slider->getTrackTop(), 40);
        EXPECT_DOUBLE_EQ(slider->getTrackBottom(), 180);
        EXPECT_DOUBLE_EQ(slider->getThumbY(), c.thumbY) << c.direction << " " << c.value;
        EXPECT_NEAR(slider->valueAtY(c.thumbY), c.value, 1e-6);
    }
    // Without strips only the radius and one pixel are kept free.
    makeSlider(1.0, false);
    EXPECT_DOUBLE_EQ(slider->getTrackTop(), 22);
    EXPECT_DOUBLE_EQ(slider->getTrackBottom(), 198);
}

TEST_F(VSlider, a_view_too_short_for_its_strips_still_drags_within_zero_and_one)
{
    openFrame(60, 60);
    slider = add(new Slider(CRect(10, 10, 50, 50), &log, 1));
    slider->setShowTitle(true);
    slider->setShowValue(true);
    EXPECT_DOUBLE_EQ(slider->getTrackTop(), 40);
    EXPECT_DOUBLE_EQ(slider->getTrackBottom(), 41);
    press(30, 10);
    EXPECT_FLOAT_EQ(slider->getValue(), 1.0f);
    drag(30, 49);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    release(30, 49);
    EXPECT_EQ(log.calls, "BVVE");
    render("slider-too-short");
}

TEST_F(VSlider, thumb_and_filled_part_are_drawn_where_the_value_puts_them)
{
    const CColor fill(220, 60, 60, 255);
    const CColor thumb(240, 200, 40, 255);
    struct Case
    {
        const char* name;
        int direction;
        float value;
        double thumbY;
    };
    const Case cases[] = {
        {"bottom-0", Slider::FromBottom, 0.0f, 180}, {"bottom-half", Slider::FromBottom, 0.5f, 110},
        {"bottom-1", Slider::FromBottom, 1.0f, 40},  {"top-0", Slider::FromTop, 0.0f, 40},
        {"top-half", Slider::FromTop, 0.5f, 110},    {"top-1", Slider::FromTop, 1.0f, 180},
    };
    for (const auto& c : cases)
    {
        makeSlider(2.0);
        slider->setFillDirection(c.direction);
        slider->setFillColour(fill);
        slider->setThumbColour(thumb);
        slider->setValue(c.value);
        render(std::string("slider-") + c.name);
        EXPECT_EQ(at(kCx, c.thumbY), thumb) << c.name;
        EXPECT_EQ(at(kCx, c.thumbY - 9.5), thumb) << c.name;
        EXPECT_EQ(at(kCx, c.thumbY + 9.5), thumb) << c.name;
        // The thumb's outline, one wide on its edge.
        EXPECT_TRUE(near(at(kCx + 10.75, c.thumbY), Theme::border, 6)) << c.name;
        EXPECT_TRUE(near(at(kCx, c.thumbY - 11), Theme::border, 6)) << c.name;
        EXPECT_EQ(at(kCx + 14, c.thumbY), kTestBackground) << c.name; // no focus ring
        // The filled part runs from where value 0 lies to the thumb; the rest is track.
        const bool fromTop = c.direction == Slider::FromTop;
        for (double y = 45; y < 176; y += 5)
        {
            if (std::fabs(y - c.thumbY) < 13)
                continue;
            const bool filled = c.value > 0.0f && (fromTop ? y < c.thumbY : y > c.thumbY);
            EXPECT_EQ(at(kCx, y), filled ? fill : Theme::track) << c.name << " y " << y;
        }
        // The track is six wide.
        EXPECT_EQ(at(kCx - 2.75, 110 + (fromTop ? -20 : 20)), c.value > 0.0f ? fill : Theme::track)
            << c.name;
        EXPECT_EQ(at(kCx - 3.25, 110 + (fromTop ? -20 : 20)), kTestBackground) << c.name;
    }
}

TEST_F(VSlider, a_tiny_value_draws_no_fill_and_a_small_one_at_least_a_track_width)
{
    // A thumb of radius 1 leaves the bottom of the track to see: tb = 208.
    const CColor fill(220, 60, 60, 255);
    for (float value : {0.001f, 0.003f})
    {
        makeSlider(2.0, false);
        slider->setThumbRadius(1);
        slider->setFillColour(fill);
        slider->setValue(value);
        render("slider-tiny-fill");
        EXPECT_DOUBLE_EQ(slider->getTrackBottom(), 208);
        EXPECT_EQ(at(kCx, 204), value > 0.002f ? fill : Theme::track) << value;
        EXPECT_EQ(at(kCx, 200), Theme::track) << value;
    }
}

TEST_F(VSlider, pressing_the_track_jumps_and_pressing_the_thumb_grabs_it)
{
    makeSlider();
    slider->setValue(0.5f); // thumb at 110
    // 30 pixels above the thumb: it jumps there at once.
    EXPECT_TRUE(press(30, 80));
    EXPECT_NEAR(slider->getValue(), 0.5 + 30.0 / 140.0, 1e-6);
    EXPECT_TRUE(slider->isDragging());
    EXPECT_EQ(frame()->getFocusView(), slider);
    release(30, 80);
    EXPECT_EQ(log.calls, "BVE");

    // 5 pixels below the thumb centre, no move: nothing changes; a drag keeps the grab offset.
    log.clear();
    slider->setValue(0.5f);
    press(33, 115);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    drag(45, 101); // 14 up: the thumb centre follows to 96
    EXPECT_NEAR(slider->getThumbY(), 96, 1e-4);
    release(45, 101);
    EXPECT_EQ(log.calls, "BVE");
}

TEST_F(VSlider, a_stepped_drag_tells_each_new_step_once_and_cancel_ends_the_edit)
{
    makeSlider(2.0);
    slider->setStepCount(8);
    slider->setFillDirection(Slider::FromTop);
    slider->setValue(0.0f);
    press(30, 40);
    for (double y = 40; y <= 190; y += 1.5)
    {
        drag(30, y);
        if (std::fabs(y - 110) < 0.8)
        {
            // Halfway: the filled part ends at the snapped thumb, not the pointer.
            render("slider-stepped-drag");
            const double thumbY = slider->getThumbY();
            EXPECT_NEAR(std::fmod(slider->getValue() * 8, 1.0), 0.0, 1e-6);
            EXPECT_EQ(at(kCx + 14, thumbY), Theme::accent); // the focus ring, beside the track
            EXPECT_EQ(at(30, thumbY - 16), Theme::accent) << "fill above the ring";
            EXPECT_EQ(at(30, thumbY + 16), Theme::track);
        }
    }
    EXPECT_TRUE(cancel());
    EXPECT_FALSE(release(30, 190));
    EXPECT_FALSE(slider->isDragging());
    // 1/8 .. 8/8, each once, in order.
    ASSERT_EQ(log.values.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(log.values[i], (i + 1) / 8.0f);
    EXPECT_EQ(log.calls, "BVVVVVVVVE");
}

TEST_F(VSlider, a_right_press_neither_focuses_nor_drags)
{
    makeSlider();
    slider->setValue(0.5f);
    EXPECT_FALSE(press(30, 60, MouseButton::Right));
    drag(30, 70);
    release(30, 70, MouseButton::Right);
    EXPECT_EQ(frame()->getFocusView(), nullptr);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.5f);
    EXPECT_EQ(log.calls, "");
}

TEST_F(VSlider, keys_and_wheel_step_a_focused_drawbar_downwards_from_the_top)
{
    makeSlider();
    slider->setStepCount(8);
    slider->setFillDirection(Slider::FromTop);
    slider->setValue(0.5f);
    screen->offscreen->click(px(30, slider->getThumbY()));
    log.clear();
    const double before = slider->getThumbY();
    EXPECT_TRUE(key(VirtualKey::Up));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.625f);
    EXPECT_GT(slider->getThumbY(), before); // Up moves a drawbar's thumb down
    EXPECT_TRUE(key(VirtualKey::Up, true));
    EXPECT_TRUE(key(VirtualKey::Home));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_TRUE(wheel(30, 100, 0.3));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.125f);
    EXPECT_TRUE(wheel(30, 100, -4));
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_FALSE(key(VirtualKey::Return));
    EXPECT_EQ(log.calls, "BVEBVEBVEBVEBVE");
}

TEST_F(VSlider, title_and_value_are_drawn_in_their_strips_and_a_nan_draws_as_zero)
{
    makeSlider(2.0);
    slider->setTitle("16'");
    slider->setStepCount(8);
    slider->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_EQ(slider->getValueText(), "0");
    render("slider-strips");
    EXPECT_GT(count(CRect(10, 10, 50, 28), Theme::textDim, 10), 5);
    EXPECT_EQ(count(CRect(10, 10, 50, 28), Theme::text, 10), 0);
    EXPECT_GT(count(CRect(10, 192, 50, 210), Theme::text, 10), 5);
    EXPECT_EQ(at(kCx, 180), Theme::text); // the thumb at value 0
    EXPECT_EQ(log.calls, "");
}
