// The CC picker: the name table, drags of given lengths, wheel and keys at the ends, program
// changes that stay quiet, and the knob, arc, pointer and two text lines it draws.
#include "ControlTestSupport.h"

#include "framework/gui/controls/VectorCCPicker.h"

#include <cmath>

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

// An 80 x 120 picker at (10, 10) without title: the knob fills the top 84 (radius 33, centre
// (50, 52)), the lines lie at 94..112 and 112..130.
class CCPicker : public ControlTest
{
protected:
    VectorCCPicker* makePicker(double zoom = 1.0)
    {
        openFrame(100, 140, zoom);
        picker = add(new VectorCCPicker(CRect(10, 10, 90, 130), &log, 5));
        return picker;
    }
    EditLog log;
    VectorCCPicker* picker = nullptr;
};

constexpr double kPi = 3.14159265358979323846;
const CRect kFirstLine(10, 94, 90, 112);
const CRect kSecondLine(10, 112, 90, 130);

CPoint onKnob(double angle, double radius)
{
    return CPoint(50 + std::sin(angle) * radius, 52 - std::cos(angle) * radius);
}

} // namespace

TEST(StandardCCName, fifty_nine_numbers_have_names_and_the_rest_read_as_their_number)
{
    int named = 0;
    for (int n = 0; n <= 127; ++n)
        named += standardCCName(n) != "CC " + std::to_string(n) ? 1 : 0;
    EXPECT_EQ(named, 59);
    const std::pair<int, const char*> samples[] = {
        {0, "Bank Sel (MSB)"}, {1, "Mod (MSB)"},      {7, "Volume (MSB)"}, {38, "Data Entry (LSB)"},
        {64, "Sustain"},       {79, "Sound Ctrl 10"}, {101, "RPN (MSB)"},  {3, "CC 3"},
        {22, "CC 22"},         {90, "CC 90"},         {102, "CC 102"},     {127, "CC 127"},
    };
    for (const auto& [n, name] : samples)
        EXPECT_EQ(standardCCName(n), name) << n;
}

TEST_F(CCPicker, starts_at_zero_with_its_title_set_and_two_text_lines_kept_free)
{
    makePicker();
    EXPECT_EQ(picker->getCC(), 0);
    EXPECT_FLOAT_EQ(picker->getDefaultValue(), 0.0f);
    EXPECT_EQ(picker->getTitle(), "Target CC");
    EXPECT_FALSE(picker->getShowTitle());
    EXPECT_DOUBLE_EQ(picker->valueAreaHeight(), 36.0);
    picker->setShowValue(true);
    EXPECT_DOUBLE_EQ(picker->valueAreaHeight(), 36.0);
}

TEST_F(CCPicker, a_vertical_drag_moves_one_number_per_two_pixels_within_0_and_127)
{
    struct Case
    {
        double up;
        int expected;
        const char* calls;
    };
    const Case cases[] = {
        {9, 27, "BVE"},  // lround(4.5) = 5
        {7, 26, "BVE"},  // lround(3.5) = 4
        {1, 23, "BVE"},  // lround(0.5) = 1
        {-9, 17, "BVE"}, // lround(-4.5) = -5
        {0.8, 22, "BE"}, // lround(0.4) = 0
        {600, 127, "BVE"}, {-600, 0, "BVE"},
    };
    for (const auto& c : cases)
    {
        log.clear();
        makePicker();
        picker->setCC(22);
        EXPECT_TRUE(press(50, 60));
        EXPECT_EQ(log.calls, "B"); // the press alone changes nothing
        drag(80, 60 - c.up);
        // Further beyond the end tells nothing more.
        if (std::fabs(c.up) > 100)
            drag(80, 60 - 3 * c.up);
        EXPECT_TRUE(release(80, 60 - c.up));
        EXPECT_EQ(picker->getCC(), c.expected) << c.up;
        EXPECT_EQ(log.calls, c.calls) << c.up;
        EXPECT_EQ(frame()->getFocusView(), picker);
    }
    // A cancelled drag closes its bracket once; the release after it does nothing.
    log.clear();
    press(50, 60);
    drag(50, 50);
    EXPECT_TRUE(cancel());
    EXPECT_FALSE(release(50, 50));
    EXPECT_EQ(log.calls, "BVE");
    EXPECT_FALSE(picker->isDragging());
}

TEST_F(CCPicker, wheel_and_arrow_keys_step_by_one_and_stop_quietly_at_the_ends)
{
    struct Case
    {
        const char* name;
        int start;
        VirtualKey key; // None: the wheel
        double wheel;
        bool repeat;
        int expected;
        const char* calls;
        bool consumed;
    };
    const Case cases[] = {
        {"wheel up", 22, VirtualKey::None, 1, false, 23, "BVE", true},
        {"wheel down at 0", 0, VirtualKey::None, -2, false, 0, "BE", true},
        {"up", 5, VirtualKey::Up, 0, false, 6, "BVE", true},
        {"right", 5, VirtualKey::Right, 0, false, 6, "BVE", true},
        {"down", 5, VirtualKey::Down, 0, false, 4, "BVE", true},
        {"left auto-repeat", 5, VirtualKey::Left, 0, true, 4, "BVE", true},
        {"down at 0", 0, VirtualKey::Down, 0, false, 0, "BE", true},
        {"up at 127", 127, VirtualKey::Up, 0, false, 127, "BE", true},
        {"page up", 5, VirtualKey::PageUp, 0, false, 5, "", false},
        {"home", 5, VirtualKey::Home, 0, false, 5, "", false},
        {"end", 5, VirtualKey::End, 0, false, 5, "", false},
    };
    for (const auto& c : cases)
    {
        log.clear();
        makePicker();
        picker->setStepCount(127); // as the editor binds it
        picker->setCC(c.start);
        frame()->setFocusView(picker);
        const bool consumed =
            c.key == VirtualKey::None ? wheel(50, 50, c.wheel) : key(c.key, c.repeat);
        EXPECT_EQ(consumed, c.consumed) << c.name;
        EXPECT_EQ(picker->getCC(), c.expected) << c.name;
        EXPECT_EQ(log.calls, c.calls) << c.name;
    }
}

TEST_F(CCPicker, program_side_values_snap_to_numbers_and_stay_quiet)
{
    makePicker();
    picker->setValue(0.5f);
    EXPECT_EQ(picker->getCC(), 64); // lround(63.5)
    picker->setCC(200);
    EXPECT_EQ(picker->getCC(), 127);
    EXPECT_FLOAT_EQ(picker->getValue(), 1.0f);
    picker->setCC(-3);
    EXPECT_EQ(picker->getCC(), 0);
    picker->setCC(22);
    EXPECT_FLOAT_EQ(picker->getValue(), 22.0f / 127.0f);
    EXPECT_EQ(log.calls, "");
}

TEST_F(CCPicker, draws_the_number_and_beneath_it_the_name_only_when_there_is_one)
{
    struct Case
    {
        const char* name;
        int cc;
        bool provider; // names every number exactly as the first line
        bool secondLine;
    };
    const Case cases[] = {
        {"cc-1", 1, false, true},
        {"cc-22", 22, false, false},
        {"cc-7-same-name", 7, true, false},
    };
    for (const auto& c : cases)
    {
        makePicker(2.0);
        if (c.provider)
            picker->setNameProvider([](int n) { return "CC " + std::to_string(n); });
        picker->setCC(c.cc);
        render(std::string("cc-picker-") + c.name);
        EXPECT_GT(count(kFirstLine, Theme::text, 10), 10) << c.name;
        if (c.secondLine)
            EXPECT_GT(count(kSecondLine, Theme::textDim, 10), 10) << c.name;
        else
            EXPECT_EQ(count(kSecondLine, Theme::textDim, 10) + count(kSecondLine, Theme::text, 10),
                      0)
                << c.name;
    }
}

TEST_F(CCPicker, the_knob_shows_body_track_value_arc_pointer_and_focus_ring)
{
    const CColor arc(250, 40, 40, 255);
    const CColor pointer(40, 250, 40, 255);
    makePicker(2.0);
    picker->setColour(arc);
    picker->setPointerColour(pointer);
    picker->setCC(64); // the pointer points straight up
    render("cc-picker-knob");
    EXPECT_EQ(at(50, 52), Theme::border);           // centre dot
    EXPECT_EQ(at(50, 40), pointer);                 // the pointer, upwards
    EXPECT_EQ(at(62, 62), Theme::knobBody);         // the disc
    const CPoint valueArc = onKnob(-0.5 * kPi, 33); // left: inside the value sweep
    const CPoint trackOnly = onKnob(0.5 * kPi, 33); // right: beyond the value
    const CPoint gap = onKnob(kPi, 33);             // straight down: no arc at all
    EXPECT_EQ(at(valueArc.x, valueArc.y), arc);
    EXPECT_EQ(at(trackOnly.x, trackOnly.y), Theme::border);
    EXPECT_EQ(at(gap.x, gap.y + 1), kTestBackground);
    EXPECT_EQ(at(50, 52 - 37), kTestBackground); // no ring yet

    screen->offscreen->click(px(50, 52));
    render("cc-picker-focused");
    EXPECT_EQ(at(50, 52 - 37), Theme::accent);
    EXPECT_EQ(at(50 + 37, 52), Theme::accent);
}

TEST_F(CCPicker, with_its_title_shown_the_knob_moves_below_the_title_strip)
{
    makePicker(2.0);
    picker->setShowTitle(true);
    picker->setCC(1);
    render("cc-picker-title");
    // The body is 18..84 of the view: radius min(80, 66) / 2 - 7 = 26, centre (50, 61).
    EXPECT_EQ(at(50, 61), Theme::border);
    EXPECT_GT(count(CRect(10, 10, 90, 28), Theme::textDim, 10), 10);
    EXPECT_EQ(at(50, 61 - 26), Theme::border); // the track at the top of the smaller knob
    EXPECT_EQ(at(50, 61 - 30), kTestBackground);
}
