// Pixel probes of the drawing helpers on off-screen frames, and their pure helpers.
#include "framework/gui/controls/DrawHelpers.h"

#include "GuiTestSupport.h"
#include "framework/gui/Fonts.h"
#include "framework/gui/Toolkit.h"
#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cdrawcontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace VSTGUI;
using namespace mfk::gui;
using mfk::gui::test::OffscreenFixture;

namespace VSTGUI
{
inline std::ostream& operator<<(std::ostream& os, const CColor& c)
{
    return os << "rgba(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ","
              << int(c.alpha) << ")";
}
} // namespace VSTGUI

namespace
{

constexpr CColor kBackground(0, 0, 0, 255);
constexpr double kPi = 3.14159265358979323846;

class DrawHelpers : public ::testing::Test
{
protected:
    void SetUp() override { initToolkit(nullptr); }
    void TearDown() override { shutdownToolkit(); }
};

} // namespace

TEST_F(DrawHelpers, filled_round_rect_has_its_colour_inside_and_nothing_outside)
{
    for (double zoom : {1.0, 2.0})
    {
        OffscreenFixture f(120, 100, kBackground);
        f.frame->setZoom(zoom);
        f.frame->setSize(120 * zoom, 100 * zoom);
        f.draw(
            [](CDrawContext* ctx)
            {
                beginVectorDraw(ctx);
                fillRoundRect(ctx, CRect(20, 20, 100, 80), 10, Theme::accent);
            });
        ASSERT_TRUE(f.render(zoom == 1.0 ? "fillRoundRect" : "fillRoundRect@2x"));
        EXPECT_EQ(f.at(60, 50), Theme::accent) << zoom;
        EXPECT_EQ(f.at(21, 50), Theme::accent) << zoom;
        EXPECT_EQ(f.at(60, 21), Theme::accent) << zoom;
        // Outside the rectangle, and inside its bounds but beyond the rounded corner.
        for (auto p : {CPoint(10, 50), CPoint(105, 50), CPoint(60, 15), CPoint(60, 85),
                       CPoint(20.5, 20.5), CPoint(99.5, 79.5)})
            EXPECT_EQ(f.at(p.x, p.y), kBackground) << zoom << " at " << p.x << "," << p.y;
    }
}

TEST_F(DrawHelpers, stroked_round_rect_colours_its_edge_and_leaves_the_inside)
{
    OffscreenFixture f(120, 100, kBackground);
    f.draw(
        [](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            strokeRoundRect(ctx, CRect(20, 20, 100, 80), 8, Theme::orange, 2.0);
        });
    ASSERT_TRUE(f.render("strokeRoundRect"));
    // A 2-wide stroke centred on y = 20 covers the pixel row 19..20 and 20..21 fully.
    EXPECT_EQ(f.at(60.5, 19.5), Theme::orange);
    EXPECT_EQ(f.at(60.5, 20.5), Theme::orange);
    EXPECT_EQ(f.at(19.5, 50.5), Theme::orange);
    EXPECT_EQ(f.at(60, 50), kBackground);
    EXPECT_EQ(f.at(60.5, 23.5), kBackground);
    EXPECT_EQ(f.at(60.5, 16.5), kBackground);
}

TEST_F(DrawHelpers, circles_fill_and_stroke_the_square_around_their_centre)
{
    OffscreenFixture f(100, 100, kBackground);
    f.draw(
        [](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            fillCircle(ctx, CPoint(30, 30), 10, Theme::primaryFill);
            strokeCircle(ctx, CPoint(70, 70), 10, Theme::text, 2.0);
        });
    ASSERT_TRUE(f.render("circles"));
    EXPECT_EQ(f.at(30, 30), Theme::primaryFill);
    EXPECT_EQ(f.at(30, 21.5), Theme::primaryFill);
    EXPECT_EQ(f.at(30, 17.5), kBackground);
    EXPECT_EQ(f.at(21, 21), kBackground);     // the square's corner is not the circle
    EXPECT_EQ(f.at(70.5, 60.5), Theme::text); // on the ring
    EXPECT_EQ(f.at(70, 70), kBackground);
}

TEST_F(DrawHelpers, lines_have_round_caps_that_reach_past_their_ends)
{
    OffscreenFixture f(120, 60, kBackground);
    f.draw(
        [](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            drawLine(ctx, CPoint(20, 30), CPoint(100, 30), 8, Theme::accent);
            // After the line the style is solid again: a later stroke has butt caps.
            ctx->setFrameColor(Theme::orange);
            ctx->setLineWidth(8);
            ctx->drawLine(CPoint(20, 50), CPoint(100, 50));
        });
    ASSERT_TRUE(f.render("drawLine"));
    EXPECT_EQ(f.at(60, 30), Theme::accent);
    EXPECT_EQ(f.at(17.5, 30.5), Theme::accent); // inside the round cap
    EXPECT_EQ(f.at(16.5, 26.5), kBackground);   // beyond the curve (a square cap would cover it)
    EXPECT_EQ(f.at(60, 50), Theme::orange);
    EXPECT_EQ(f.at(17.5, 50.5), kBackground); // butt cap: nothing before the start
}

TEST_F(DrawHelpers, an_arc_of_zero_sweep_leaves_one_round_dot_at_its_angle)
{
    OffscreenFixture f(120, 120, kBackground);
    f.draw(
        [](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            drawArc(ctx, CPoint(60, 60), 30, 0.5 * kPi, 0.5 * kPi, 8, Theme::orange);
        });
    ASSERT_TRUE(f.render("drawArc-zero-sweep"));
    EXPECT_EQ(f.at(90.5, 60.5), Theme::orange); // straight right of the centre
    for (auto p :
         {CPoint(60, 60), CPoint(60, 30), CPoint(30, 60), CPoint(60, 90), CPoint(96.5, 60.5)})
        EXPECT_EQ(f.at(p.x, p.y), kBackground) << p.x << "," << p.y;
}

TEST_F(DrawHelpers, an_arc_follows_the_circle_clockwise_from_straight_up)
{
    OffscreenFixture f(120, 120, kBackground);
    f.draw(
        [](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            drawArc(ctx, CPoint(60, 60), 30, 0, 0.5 * kPi, 4, Theme::accent);
        });
    ASSERT_TRUE(f.render("drawArc-quarter"));
    const CPoint mid = pointOnCircle(CPoint(60, 60), 30, 0.25 * kPi);
    EXPECT_EQ(f.at(mid.x, mid.y), Theme::accent);
    EXPECT_EQ(f.at(60.5, 30.5), Theme::accent);
    const CPoint left = pointOnCircle(CPoint(60, 60), 30, -0.25 * kPi);
    EXPECT_EQ(f.at(left.x, left.y), kBackground); // counter-clockwise side stays empty
    EXPECT_EQ(f.at(60, 90), kBackground);
}

TEST_F(DrawHelpers, knob_radius_is_clamped_to_eight_and_forty_eight)
{
    struct Case
    {
        CRect rect;
        double radius;
    };
    const Case cases[] = {
        {CRect(0, 0, 10, 10), 8}, {CRect(0, 0, 200, 300), 48}, {CRect(0, 0, 60, 80), 23},
        {CRect(0, 0, 30, 30), 8}, {CRect(0, 0, 110, 110), 48}, {CRect(5, 5, 35, 135), 8},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(knobRadius(c.rect), c.radius)
            << c.rect.getWidth() << "x" << c.rect.getHeight();
}

TEST_F(DrawHelpers, a_small_knob_still_draws_with_radius_eight)
{
    OffscreenFixture f(80, 80, kBackground);
    double used = 0;
    f.draw(
        [&](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            used = drawKnob(ctx, CRect(35, 35, 45, 45), 1.0,
                            KnobStyle{Theme::orange, Theme::text, false});
        });
    ASSERT_TRUE(f.render("drawKnob-10x10"));
    EXPECT_DOUBLE_EQ(used, 8.0);
    EXPECT_EQ(f.at(40, 40), Theme::border); // centre dot
    // The track's band (radius 5.5..10.5) reaches outside the 10 x 10 rectangle: radius 8.
    EXPECT_EQ(f.at(40.5, 31.5), Theme::orange); // at the top, on the value arc (value 1)
    EXPECT_EQ(f.at(40.5, 27.5), kBackground);   // radius 12.5: beyond it
}

TEST_F(DrawHelpers, a_large_knob_draws_body_track_value_arc_pointer_and_focus_ring)
{
    OffscreenFixture f(220, 320, kBackground);
    double used = 0;
    // Centred on a half pixel so that the 1.5-wide focus ring covers whole pixels.
    const CPoint c(110.5, 160);
    f.draw(
        [&](CDrawContext* ctx)
        {
            beginVectorDraw(ctx);
            used = drawKnob(ctx, CRect(10.5, 10, 210.5, 310), 0.5,
                            KnobStyle{Theme::orange, Theme::accent, true});
        });
    ASSERT_TRUE(f.render("drawKnob-200x300"));
    EXPECT_DOUBLE_EQ(used, 48.0);
    EXPECT_EQ(f.at(c.x, c.y), Theme::border);        // centre dot
    EXPECT_EQ(f.at(c.x + 25, c.y), Theme::knobBody); // body, away from pointer and dot
    // Value 0.5 points straight up: pointer in its colour, value arc to the left of the top.
    EXPECT_EQ(f.at(c.x, c.y - 25), Theme::accent);
    const CPoint arcLeft = pointOnCircle(c, 48, -0.5 * kPi);
    const CPoint arcRight = pointOnCircle(c, 48, 0.5 * kPi);
    EXPECT_EQ(f.at(arcLeft.x, arcLeft.y), Theme::orange);
    EXPECT_EQ(f.at(arcRight.x, arcRight.y), Theme::border); // track only
    EXPECT_EQ(f.at(c.x + 52, c.y), Theme::accent);          // focus ring at r + 4
    EXPECT_EQ(f.at(c.x, c.y + 46.5), Theme::knobBody);      // no track across the bottom gap
    EXPECT_EQ(f.at(c.x + 58, c.y), kBackground);
}

TEST_F(DrawHelpers, a_knob_at_or_below_the_threshold_draws_no_value_arc)
{
    // The pointer takes the track's colour, so only a value arc can bring orange into the image.
    // Orange is the one colour here whose red exceeds its green, also when blended.
    struct Case
    {
        double value;
        bool arc;
    };
    for (const Case& c : {Case{0.001, false}, Case{0.002, false}, Case{0.01, true}})
    {
        OffscreenFixture f(140, 140, kBackground);
        const CPoint centre(70, 70);
        f.draw(
            [&](CDrawContext* ctx)
            {
                beginVectorDraw(ctx);
                drawKnob(ctx, CRect(0, 0, 140, 140), c.value,
                         KnobStyle{Theme::orange, Theme::border, false});
            });
        ASSERT_TRUE(f.render(c.arc ? "drawKnob-just-above-threshold" : "drawKnob-zero"));
        int orange = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 140; ++x)
            {
                const CColor p = f.offscreen->pixel(x, y);
                orange += p.red > p.green + 20;
            }
        EXPECT_EQ(orange > 0, c.arc) << c.value << ": " << orange << " orange pixels";
        const CPoint top = pointOnCircle(centre, 48, 0);
        EXPECT_EQ(f.at(top.x, top.y), Theme::border) << c.value;
        EXPECT_EQ(f.at(centre.x + 52, centre.y), kBackground) << c.value; // not focused: no ring
    }
}

TEST_F(DrawHelpers, text_is_drawn_in_its_colour_and_an_empty_text_draws_nothing)
{
    struct Case
    {
        const char* text;
        bool drawn;
    };
    for (const Case& c : {Case{"Hamburg 8'", true}, Case{"", false}})
    {
        OffscreenFixture f(120, 30, kBackground);
        f.draw(
            [&](CDrawContext* ctx)
            {
                beginVectorDraw(ctx);
                auto font = uiBoldFont(13);
                drawText(ctx, c.text, CRect(0, 0, 120, 30), kCenterText, font, Theme::text);
            });
        ASSERT_TRUE(f.render(c.drawn ? "drawText" : "drawText-empty"));
        int lit = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                lit += f.offscreen->pixel(x, y) != kBackground;
        EXPECT_EQ(lit > 20, c.drawn) << lit;
    }
}

namespace
{

// How much of colour ink a pixel over background holds, 0..1 (by the mean of its channels).
double inkOf(const CColor& pixel, const CColor& ink, const CColor& background)
{
    const auto mean = [](const CColor& c) { return (c.red + c.green + c.blue) / 3.0; };
    return std::clamp((mean(pixel) - mean(background)) / (mean(ink) - mean(background)), 0.0, 1.0);
}

// The ink of Theme::text over kBackground in a rectangle of device pixels: its bounds (pixels
// at least a tenth inked) and its centroid.
struct Ink
{
    Ink(const mfk::gui::test::OffscreenFixture& f, int left, int top, int right, int bottom)
        : left(left), top(top), right(right), bottom(bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
            {
                const double a = at(f, x, y);
                sum += a;
                cx += a * (x + 0.5);
                cy += a * (y + 0.5);
                if (a >= 0.1)
                {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y + 1);
                }
            }
        cx /= sum;
        cy /= sum;
    }
    static double at(const mfk::gui::test::OffscreenFixture& f, int x, int y)
    {
        return inkOf(f.offscreen->pixel(x, y), Theme::text, kBackground);
    }
    int left, top, right, bottom;
    double sum = 0, cx = 0, cy = 0;
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1;
};

} // namespace

// The bundled faces have no arrows: a system font drew them (Linux) or a box (DirectWrite).
TEST_F(DrawHelpers, arrows_are_drawn_as_vector_glyphs_on_the_fonts_plus_sign_axis)
{
    struct Case
    {
        const char* name;
        const char* text;
        int dx, dy; // where the tip points
        bool twoHeaded;
        bool bold;
    };
    const Case cases[] = {
        {"right", "\u2192", 1, 0, false, false},     {"left", "\u2190", -1, 0, false, false},
        {"left-right", "\u2194", 1, 0, true, false}, {"up", "\u2191", 0, -1, false, false},
        {"down", "\u2193", 0, 1, false, false},      {"up-down", "\u2195", 0, 1, true, false},
        {"right-bold", "\u2192", 1, 0, false, true},
    };
    constexpr double kSize = 13;
    for (double zoom : {1.0, 2.0})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(zoom));
            OffscreenFixture f(120, 40, kBackground);
            f.frame->setZoom(zoom);
            f.frame->setSize(120 * zoom, 40 * zoom);
            double advance = 0;
            f.draw(
                [&](CDrawContext* ctx)
                {
                    beginVectorDraw(ctx);
                    auto font = c.bold ? uiBoldFont(kSize) : uiFont(kSize);
                    drawText(ctx, "+", CRect(4, 0, 30, 40), kLeftText, font, Theme::text);
                    drawText(ctx, c.text, CRect(30, 0, 110, 40), kCenterText, font, Theme::text);
                    advance = textWidth(ctx, c.text, font);
                });
            ASSERT_TRUE(
                f.render(std::string("drawText-arrow-") + c.name + (zoom == 1.0 ? "" : "@2x")));
            const double em = kSize * zoom;
            const Ink plus(f, 0, 0, static_cast<int>(30 * zoom), static_cast<int>(40 * zoom));
            const Ink arrow(f, static_cast<int>(30 * zoom), 0, static_cast<int>(110 * zoom),
                            static_cast<int>(40 * zoom));
            ASSERT_GT(arrow.sum, 0) << "nothing drawn";
            const double centreX = 70 * zoom;
            const bool horizontal = c.dx != 0;
            const double along = horizontal ? arrow.x1 - arrow.x0 : arrow.y1 - arrow.y0;
            const double across = horizontal ? arrow.y1 - arrow.y0 : arrow.x1 - arrow.x0;
            // Within the advance that the measuring gives, centred in it, and centred where the
            // font's plus sign is (the back end may snap the glyph by up to half a pixel).
            EXPECT_GT(advance, 0.4 * kSize);
            EXPECT_GE(arrow.x0, centreX - advance * zoom / 2 - 0.5);
            EXPECT_LE(arrow.x1, centreX + advance * zoom / 2 + 0.5);
            EXPECT_NEAR((arrow.x0 + arrow.x1) / 2.0, centreX, 0.6);
            if (horizontal)
                EXPECT_NEAR(arrow.cy, plus.cy, 0.6);
            else // from its ends, which take whole pixels
                EXPECT_NEAR((arrow.y0 + arrow.y1) / 2.0, plus.cy, 1.0);
            // Long and slim; a box glyph is as tall as the capitals.
            EXPECT_GT(along, 0.6 * em);
            EXPECT_GT(across, 0.2 * em);
            EXPECT_LT(across, 0.4 * em);

            // Across the arrow along its length: within two fifths of either end a head is far
            // wider than the shaft in the middle, a tail is not; a head is solid text colour,
            // and so is the shaft once it is more than a pixel thick.
            const int from = horizontal ? arrow.x0 : arrow.y0;
            const int length = horizontal ? arrow.x1 - arrow.x0 : arrow.y1 - arrow.y0;
            struct Section
            {
                double width = 0, strongest = 0;
            };
            std::vector<Section> sections(static_cast<size_t>(length));
            for (int i = 0; i < length; ++i)
                for (int j = horizontal ? arrow.top : arrow.left;
                     j < (horizontal ? arrow.bottom : arrow.right); ++j)
                {
                    const double a = horizontal ? Ink::at(f, from + i, j) : Ink::at(f, j, from + i);
                    sections[i].width += a;
                    sections[i].strongest = std::max(sections[i].strongest, a);
                }
            const auto widest = [&](int first, int last)
            {
                Section most;
                for (int i = first; i < last; ++i)
                {
                    most.width = std::max(most.width, sections[i].width);
                    most.strongest = std::max(most.strongest, sections[i].strongest);
                }
                return most;
            };
            const int reach = length * 2 / 5;
            const Section start = widest(0, reach), end = widest(length - reach, length);
            const Section middle = sections[length / 2];
            const bool headAtEnd = c.twoHeaded || c.dx + c.dy > 0;
            const bool headAtStart = c.twoHeaded || c.dx + c.dy < 0;
            EXPECT_EQ(end.width > 1.6 * middle.width, headAtEnd)
                << end.width << " / " << middle.width;
            EXPECT_EQ(start.width > 1.6 * middle.width, headAtStart)
                << start.width << " / " << middle.width;
            EXPECT_GE((headAtEnd ? end : start).strongest, 0.9);
            EXPECT_GE(middle.strongest, zoom == 1.0 ? 0.5 : 0.9);
        }
}

TEST_F(DrawHelpers, text_around_an_arrow_is_measured_with_it_and_keeps_its_alignment)
{
    for (double zoom : {1.0, 2.0})
        for (const CHoriTxtAlign align : {kLeftText, kCenterText, kRightText})
        {
            SCOPED_TRACE(std::to_string(align) + " at " + std::to_string(zoom));
            OffscreenFixture f(200, 30, kBackground);
            f.frame->setZoom(zoom);
            f.frame->setSize(200 * zoom, 30 * zoom);
            f.draw(
                [&](CDrawContext* ctx)
                {
                    beginVectorDraw(ctx);
                    drawText(ctx, "Swap A \u2194 B", CRect(20, 0, 180, 30), align, uiFont(13),
                             Theme::text);
                });
            const char* names[] = {"left", "centre", "right"};
            ASSERT_TRUE(f.render(std::string("drawText-arrow-in-text-") + names[align] +
                                 (zoom == 1.0 ? "" : "@2x")));
            const Ink ink(f, 0, 0, static_cast<int>(200 * zoom), static_cast<int>(30 * zoom));
            ASSERT_GT(ink.sum, 0);
            // What the letters' side bearings leave: about 1 pixel of 13 at zoom 1.
            const double leftGap = ink.x0 - 20 * zoom, rightGap = 180 * zoom - ink.x1;
            if (align == kLeftText)
                EXPECT_NEAR(leftGap, 0.0, 2 * zoom);
            else if (align == kRightText)
                EXPECT_NEAR(rightGap, 0.0, 2 * zoom);
            else
                EXPECT_NEAR(leftGap, rightGap, 1.5 * zoom);
        }
}

TEST(FormatNumber, two_decimals_below_a_range_of_ten)
{
    struct Case
    {
        double value, range;
        const char* expected;
    };
    const Case cases[] = {
        {0.5, 1, "0.50"}, {50, 100, "50"},     {2.346, 9.99, "2.35"},  {7.5, 10, "8"},
        {7.5, -10, "8"},  {-3.25, 5, "-3.25"}, {1e6, 0, "1000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.range), c.expected) << c.value << " " << c.range;
}

TEST(PointOnCircle, angles_run_clockwise_from_straight_up)
{
    struct Case
    {
        double angle;
        CPoint expected;
    };
    const Case cases[] = {
        {0, CPoint(10, 0)},
        {0.5 * kPi, CPoint(20, 10)},
        {kPi, CPoint(10, 20)},
        {-0.5 * kPi, CPoint(0, 10)},
    };
    for (const auto& c : cases)
    {
        const CPoint p = pointOnCircle(CPoint(10, 10), 10, c.angle);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.angle;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.angle;
    }
}
