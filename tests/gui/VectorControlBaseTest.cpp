// The control base: quantisation, value text, stepping by keys and wheel, control rectangle and
// the listener protocol.
#include "GuiTestSupport.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/Toolkit.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace mfk::gui;
using mfk::gui::test::RecordingListener;
using mfk::gui::test::TestControl;

namespace
{

const CRect kSize(0, 0, 40, 100);

SharedPointer<TestControl> makeControl(RecordingListener* listener = nullptr)
{
    return makeOwned<TestControl>(kSize, listener, 7);
}

KeyboardEvent keyDown(VirtualKey key)
{
    KeyboardEvent event;
    event.type = EventType::KeyDown;
    event.virt = key;
    return event;
}

} // namespace

TEST(VectorControlBase, starts_continuous_focusable_and_not_cloneable)
{
    auto control = makeControl();
    EXPECT_EQ(control->getStepCount(), 0);
    EXPECT_TRUE(control->wantsFocus());
    EXPECT_EQ(control->newCopy(), nullptr);
    EXPECT_EQ(control->getTag(), 7);
    EXPECT_FLOAT_EQ(control->getMin(), 0.0f);
    EXPECT_FLOAT_EQ(control->getMax(), 1.0f);
}

TEST(VectorControlBase, step_count_snaps_the_value_without_telling_the_listener)
{
    struct Case
    {
        int steps;
        float value;
        int expectedSteps;
        float expectedValue;
    };
    const Case cases[] = {
        {8, 0.3f, 8, 0.25f},     // roundf(2.4) = 2
        {8, 0.3125f, 8, 0.375f}, // roundf(2.5) = 3: halves away from zero
        {0, 0.3f, 0, 0.3f},      // continuous: not re-snapped
        {-4, 0.3f, 0, 0.3f},     {127, 0.5f, 127, 64.0f / 127.0f},
    };
    for (const auto& c : cases)
    {
        RecordingListener listener;
        auto control = makeControl(&listener);
        control->setValue(c.value);
        control->setStepCount(c.steps);
        EXPECT_EQ(control->getStepCount(), c.expectedSteps) << c.steps;
        EXPECT_FLOAT_EQ(control->getValue(), c.expectedValue) << c.steps << " " << c.value;
        EXPECT_EQ(listener.calls, "") << c.steps;
    }
}

TEST(VectorControlBase, set_value_quantises_and_clamps)
{
    auto control = makeControl();
    control->setStepCount(4);
    control->setValue(0.6f);
    EXPECT_FLOAT_EQ(control->getValue(), 0.5f);
    control->setValue(1.7f);
    EXPECT_FLOAT_EQ(control->getValue(), 1.0f);
    control->setValue(-0.2f);
    EXPECT_FLOAT_EQ(control->getValue(), 0.0f);
}

TEST(VectorControlBase, value_text_follows_steps_display_range_unit_and_formatter)
{
    struct Case
    {
        int steps;
        bool range;
        double min, max;
        float value;
        const char* unit;
        const char* expected;
    };
    const Case cases[] = {
        {8, false, 0, 1, 0.5f, nullptr, "4"},
        {8, true, 0, 2, 0.5f, nullptr, "1.00"}, // step 0.25: 10 * step is not integral
        {8, true, 0, 4, 0.75f, nullptr, "3.0"}, // step 0.5
        {8, true, 0, 8, 0.75f, nullptr, "6"},
        {127, true, 0, 127, 64.0f / 127.0f, nullptr, "64"},
        {0, false, 0, 1, 0.5f, nullptr, "0.50"},
        {0, true, 0, 1, 0.5f, nullptr, "0.50"},
        {0, true, 0, 100, 0.5f, nullptr, "50"},
        {0, true, 100, 0, 0.25f, nullptr, "75"}, // a falling range still spans 100
        {0, true, 0, 100, 0.5f, "ms", "50 ms"},
        {8, false, 0, 1, 1.0f, "", "8"},
        {8, true, -4, 4, 0.0f, "st", "-4 st"},
    };
    for (const auto& c : cases)
    {
        auto control = makeControl();
        control->setStepCount(c.steps);
        if (c.range)
            control->setDisplayRange(c.min, c.max);
        control->setUnit(c.unit);
        control->setValue(c.value);
        EXPECT_EQ(control->getValueText(), c.expected)
            << c.steps << " steps, " << c.min << ".." << c.max << " at " << c.value;
    }
}

TEST(VectorControlBase, a_formatter_replaces_the_whole_text_unit_included)
{
    auto control = makeControl();
    control->setDisplayRange(0, 10);
    control->setUnit("dB");
    control->setValue(0.5f);
    double seen = -1;
    control->setValueFormatter(
        [&](double v)
        {
            seen = v;
            return std::string("half");
        });
    EXPECT_EQ(control->getValueText(), "half");
    EXPECT_DOUBLE_EQ(seen, 5.0);
    EXPECT_DOUBLE_EQ(control->getDisplayValue(), 5.0);
}

TEST(VectorControlBase, keys_step_inside_one_edit_and_notify_only_real_changes)
{
    struct Case
    {
        const char* name;
        int steps;
        float start;
        VirtualKey key;
        float expected;
        const char* calls;
        bool consumed;
    };
    const Case cases[] = {
        {"up continuous", 0, 0.5f, VirtualKey::Up, 0.51f, "BVE", true},
        {"right continuous", 0, 0.5f, VirtualKey::Right, 0.51f, "BVE", true},
        {"down continuous", 0, 0.5f, VirtualKey::Down, 0.49f, "BVE", true},
        {"left stepped", 8, 0.5f, VirtualKey::Left, 0.375f, "BVE", true},
        {"up at the top", 0, 1.0f, VirtualKey::Up, 1.0f, "BE", true},
        {"down at the bottom stepped", 8, 0.0f, VirtualKey::Down, 0.0f, "BE", true},
        {"page up stepped clamps", 8, 0.5f, VirtualKey::PageUp, 1.0f, "BVE", true},
        {"page down stepped", 16, 0.75f, VirtualKey::PageDown, 0.125f, "BVE", true},
        {"home stepped", 8, 0.5f, VirtualKey::Home, 0.0f, "BVE", true},
        {"home stepped at zero", 8, 0.0f, VirtualKey::Home, 0.0f, "BE", true},
        {"end stepped", 8, 0.25f, VirtualKey::End, 1.0f, "BVE", true},
        {"home continuous", 0, 0.5f, VirtualKey::Home, 0.5f, "", false},
        {"end continuous", 0, 0.5f, VirtualKey::End, 0.5f, "", false},
        {"page up continuous", 0, 0.5f, VirtualKey::PageUp, 0.5f, "", false},
        {"page down continuous", 0, 0.5f, VirtualKey::PageDown, 0.5f, "", false},
        {"return", 8, 0.5f, VirtualKey::Return, 0.5f, "", false},
        {"character only", 8, 0.5f, VirtualKey::None, 0.5f, "", false},
    };
    for (const auto& c : cases)
    {
        RecordingListener listener;
        auto control = makeControl(&listener);
        control->setStepCount(c.steps);
        control->setValue(c.start);
        auto event = keyDown(c.key);
        control->onKeyboardEvent(event);
        EXPECT_NEAR(control->getValue(), c.expected, 1e-6) << c.name;
        EXPECT_EQ(listener.calls, c.calls) << c.name;
        EXPECT_EQ(static_cast<bool>(event.consumed), c.consumed) << c.name;
        EXPECT_FALSE(control->isEditing()) << c.name;
    }
}

TEST(VectorControlBase, key_up_is_ignored_and_auto_repeat_steps_again)
{
    RecordingListener listener;
    auto control = makeControl(&listener);
    control->setStepCount(8);
    control->setValue(0.5f);

    auto up = keyDown(VirtualKey::Up);
    up.type = EventType::KeyUp;
    control->onKeyboardEvent(up);
    EXPECT_FALSE(up.consumed);
    EXPECT_EQ(listener.calls, "");

    auto first = keyDown(VirtualKey::Up);
    control->onKeyboardEvent(first);
    auto repeat = keyDown(VirtualKey::Up);
    repeat.isRepeat = true;
    repeat.modifiers.add(ModifierKey::Shift); // modifiers play no part
    control->onKeyboardEvent(repeat);
    EXPECT_TRUE(repeat.consumed);
    EXPECT_FLOAT_EQ(control->getValue(), 0.75f);
    EXPECT_EQ(listener.calls, "BVEBVE");
}

TEST(VectorControlBase, wheel_steps_once_per_event_by_the_sign_of_the_vertical_delta)
{
    struct Case
    {
        int steps;
        double deltaX, deltaY;
        float expected;
        const char* calls;
        bool consumed;
    };
    const Case cases[] = {
        {0, 0, 1, 0.52f, "BVE", true},    {0, 0, 7.5, 0.52f, "BVE", true},
        {0, 0, -0.1, 0.48f, "BVE", true}, {8, 0, 3, 0.625f, "BVE", true},
        {8, 0, -1, 0.375f, "BVE", true},  {0, 2, 0, 0.5f, "", false},
    };
    for (const auto& c : cases)
    {
        RecordingListener listener;
        auto control = makeControl(&listener);
        control->setStepCount(c.steps);
        control->setValue(0.5f);
        MouseWheelEvent event;
        event.deltaX = c.deltaX;
        event.deltaY = c.deltaY;
        control->onMouseWheelEvent(event);
        EXPECT_NEAR(control->getValue(), c.expected, 1e-6) << c.steps << " " << c.deltaY;
        EXPECT_EQ(listener.calls, c.calls) << c.steps << " " << c.deltaY;
        EXPECT_EQ(static_cast<bool>(event.consumed), c.consumed);
    }
}

TEST(VectorControlBase, a_user_value_is_clamped_snapped_and_announced_after_it_is_set)
{
    RecordingListener listener;
    auto control = makeControl(&listener);
    control->setStepCount(8);
    control->applyUserValue(1.8);
    EXPECT_FLOAT_EQ(control->getValue(), 1.0f);
    EXPECT_FLOAT_EQ(listener.lastValue, 1.0f); // the listener sees the new value
    control->applyUserValue(0.97);             // snaps back to 1: no news
    control->applyUserValue(0.3);
    control->applyUserValue(-3);
    EXPECT_EQ(listener.calls, "VVV"); // no edit brackets of its own
    EXPECT_FLOAT_EQ(control->getValue(), 0.0f);
}

TEST(VectorControlBase, nested_edits_reach_the_listener_once)
{
    RecordingListener listener;
    auto control = makeControl(&listener);
    control->beginEdit();
    auto event = keyDown(VirtualKey::Up);
    control->onKeyboardEvent(event);
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    EXPECT_EQ(listener.calls, "BVE");
}

TEST(VectorControlBase, control_rect_leaves_room_for_the_strips_but_never_inverts)
{
    struct Case
    {
        CRect size;
        bool title, value;
        double valueArea;
        CRect expected;
    };
    const Case cases[] = {
        {CRect(0, 0, 40, 100), false, false, -1, CRect(0, 0, 40, 100)},
        {CRect(0, 0, 40, 100), true, false, -1, CRect(0, 18, 40, 100)},
        {CRect(0, 0, 40, 100), false, true, -1, CRect(0, 0, 40, 82)},
        {CRect(10, 20, 50, 120), true, true, -1, CRect(10, 38, 50, 102)},
        {CRect(0, 0, 40, 100), true, false, 36, CRect(0, 18, 40, 64)},
        {CRect(0, 0, 40, 10), true, false, -1, CRect(0, 9, 40, 10)},
        {CRect(0, 0, 40, 10), true, true, -1, CRect(0, 9, 40, 10)},
        {CRect(0, 0, 40, 10), false, true, -1, CRect(0, 0, 40, 1)},
    };
    for (const auto& c : cases)
    {
        auto control = makeOwned<TestControl>(c.size, nullptr, 0);
        control->setShowTitle(c.title);
        control->setShowValue(c.value);
        control->valueArea = c.valueArea;
        const CRect r = control->getControlRect();
        EXPECT_EQ(r, c.expected) << c.size.top << ".." << c.size.bottom << " title " << c.title
                                 << " value " << c.value << " -> " << r.top << ".." << r.bottom;
    }
}

TEST(VectorControlBase, value_area_is_one_strip_when_the_value_is_shown)
{
    auto control = makeControl();
    EXPECT_DOUBLE_EQ(control->valueAreaHeight(), 0.0);
    control->setShowValue(true);
    EXPECT_DOUBLE_EQ(control->valueAreaHeight(), 18.0);
}

TEST(VectorControlBase, a_detached_control_ignores_take_focus_and_shows_focus_only_by_highlight)
{
    auto control = makeControl();
    control->takeFocus();
    EXPECT_FALSE(control->isFocusShown());
    control->setFocusHighlight(true);
    EXPECT_TRUE(control->isFocusShown());
}

class AttachedControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        initToolkit(nullptr);
        fixture = std::make_unique<mfk::gui::test::OffscreenFixture>(100, 140, CColor(0, 0, 0));
        control = new TestControl(CRect(20, 10, 80, 130), &listener, 3);
        control->setTitle("16'");
        control->setShowTitle(true);
        fixture->frame->addView(control);
    }
    void TearDown() override
    {
        fixture.reset();
        shutdownToolkit();
    }

    RecordingListener listener;
    std::unique_ptr<mfk::gui::test::OffscreenFixture> fixture;
    TestControl* control = nullptr; // owned by the frame
};

TEST_F(AttachedControl, take_focus_makes_it_the_frame_focus_view_and_shows_the_ring)
{
    ASSERT_TRUE(fixture->render("control-unfocused"));
    EXPECT_EQ(fixture->at(50, 80), Theme::track);
    EXPECT_FALSE(control->isFocusShown());

    control->takeFocus();
    EXPECT_EQ(fixture->frame->getFocusView(), control);
    EXPECT_TRUE(control->isFocusShown());
    ASSERT_TRUE(fixture->render("control-focused"));
    EXPECT_EQ(fixture->at(50, 80), Theme::accent);
    // The title strip is not part of the body.
    EXPECT_NE(fixture->at(21, 12), Theme::accent);
}

TEST_F(AttachedControl, keys_and_wheel_from_the_frame_step_the_focused_control)
{
    control->setStepCount(8);
    control->setValue(0.5f);
    control->takeFocus();
    EXPECT_TRUE(fixture->offscreen->keyDown(VirtualKey::Up));
    EXPECT_FLOAT_EQ(control->getValue(), 0.625f);
    EXPECT_TRUE(fixture->offscreen->keyDown(VirtualKey::End));
    EXPECT_FALSE(fixture->offscreen->keyDown(VirtualKey::Return)); // travels on
    const CPoint inside = fixture->offscreen->toPixels(CPoint(50, 80));
    EXPECT_TRUE(fixture->offscreen->wheel(inside, -1));
    EXPECT_FLOAT_EQ(control->getValue(), 0.875f);
    EXPECT_EQ(listener.calls, "BVEBVEBVE");
}
