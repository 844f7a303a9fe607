// Labels and value texts: colour by tone or custom colour, alignment, the value's text, and
// redraws only when something changed.
#include "ControlTestSupport.h"

#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorValueText.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace VSTGUI;
using namespace mfk::gui;
using namespace mfk::gui::test;

namespace
{

class Labels : public ControlTest
{
protected:
    // Pixels of colour in the left, middle and right third of a 30 x 120 view at (0, 0).
    std::vector<int> thirds(const CColor& colour) const
    {
        return {count(CRect(0, 0, 40, 30), colour, 12), count(CRect(40, 0, 80, 30), colour, 12),
                count(CRect(80, 0, 120, 30), colour, 12)};
    }
};

} // namespace

TEST_F(Labels, a_label_draws_in_its_tone_or_custom_colour_where_its_alignment_puts_it)
{
    const CColor custom(250, 80, 40, 255);
    struct Case
    {
        const char* name;
        int tone;
        bool custom;
        int align;
        bool bold;
        CColor colour;
        int third; // where the text lies
    };
    const Case cases[] = {
        {"text-left", 0, false, 0, false, Theme::text, 0},
        {"dim-centre", 1, false, 1, false, Theme::textDim, 1},
        {"dim-other-tone", 5, false, 2, true, Theme::textDim, 2},
        {"custom-over-tone", 1, true, 9, false, custom, 2},
    };
    for (const auto& c : cases)
    {
        openFrame(120, 30);
        auto* label = add(new VectorLabel(CRect(0, 0, 120, 30), "Hi"));
        label->setTone(c.tone);
        if (c.custom)
            label->setColour(custom);
        label->setAlign(c.align);
        label->setBold(c.bold);
        label->setFontSize(16);
        EXPECT_EQ(label->getTextColour(), c.colour) << c.name;
        render(std::string("label-") + c.name);
        const auto where = thirds(c.colour);
        for (int i = 0; i < 3; ++i)
        {
            if (i == c.third)
                EXPECT_GT(where[i], 3) << c.name << " third " << i;
            else
                EXPECT_EQ(where[i], 0) << c.name << " third " << i;
        }
    }
}

TEST_F(Labels, a_label_takes_no_mouse_and_redraws_only_for_a_real_change)
{
    openFrame(120, 30);
    auto* label = add(new VectorLabel(CRect(0, 0, 120, 30), "same"));
    EXPECT_FALSE(label->getMouseEnabled());
    EXPECT_EQ(label->newCopy(), nullptr);
    render("label-same");
    label->setText("same");
    label->setBold(false);
    EXPECT_TRUE(screen->offscreen->getDirtyRect().isEmpty());
    label->setText("other");
    EXPECT_FALSE(screen->offscreen->getDirtyRect().isEmpty());
    EXPECT_EQ(label->getText(), "other");
}

TEST_F(Labels, a_value_text_shows_two_decimals_or_what_its_formatter_makes_of_the_value)
{
    openFrame(120, 30);
    auto* text = add(new VectorValueText(CRect(0, 0, 120, 30), nullptr, 4));
    EXPECT_FALSE(text->getMouseEnabled());
    EXPECT_FALSE(text->wantsFocus());
    text->setValue(0.5f);
    EXPECT_EQ(text->getText(), "0.50");
    render("value-text-default");
    const auto centred = thirds(Theme::text);
    EXPECT_EQ(centred[0], 0);
    EXPECT_GT(centred[1], 3);

    double seen = -1;
    text->setFormatter(
        [&](double v)
        {
            seen = v;
            return std::string("half");
        });
    EXPECT_EQ(text->getText(), "half");
    EXPECT_DOUBLE_EQ(seen, 0.5); // the normalised value, not a display value

    const CColor colour(90, 250, 90, 255);
    text->setTextColour(colour);
    text->setFont(18, true);
    text->setAlign(kRightText);
    render("value-text-formatted");
    const auto right = thirds(colour);
    EXPECT_EQ(right[0] + right[1], 0);
    EXPECT_GT(right[2], 3);
}

TEST_F(Labels, a_value_text_redraws_for_a_new_value_only_and_survives_nan)
{
    openFrame(120, 30);
    auto* text = add(new VectorValueText(CRect(0, 0, 120, 30), nullptr, 4));
    text->setValue(0.25f);
    render("value-text-quarter");
    text->setValue(0.25f);
    EXPECT_TRUE(screen->offscreen->getDirtyRect().isEmpty());
    text->setValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(screen->offscreen->getDirtyRect().isEmpty());
    EXPECT_FALSE(std::isnan(text->getValue()));
    EXPECT_EQ(text->getText(), "0.00");
    render("value-text-after-nan");
    EXPECT_GT(thirds(Theme::text)[1], 3);
}

namespace
{
// Runs fn with the frame's draw context while the frame is rendered: text measured as drawn.
class ContextProbe : public CView
{
public:
    explicit ContextProbe(std::function<void(CDrawContext*)> fn)
        : CView(CRect(0, 0, 1, 1)), fn(std::move(fn))
    {
    }
    void draw(CDrawContext* context) override
    {
        fn(context);
        setDirty(false);
    }

private:
    std::function<void(CDrawContext*)> fn;
};
} // namespace

TEST_F(Labels, a_shortened_label_cuts_a_text_that_does_not_fit_at_a_character_before_an_ellipsis)
{
    openFrame(200, 30);
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string utf8 = "K\xC3\xA4se \xE6\xA5\xBD\xE5\x99\xA8 \xF0\x9F\x8E\xB9 and more words";
    struct Result
    {
        std::string text;
        double width = 0, whole = 0;
    };
    std::vector<Result> results;
    const double widths[] = {1000, 60, 30, 1};
    add(new ContextProbe(
        [&](CDrawContext* ctx)
        {
            auto font = uiFont(13);
            results.clear();
            for (double w : widths)
            {
                const std::string fitted = fitText(ctx, utf8, font, w);
                results.push_back({fitted, textWidth(ctx, fitted, font), w});
            }
        }));
    render("label-fit");
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].text, utf8) << "what fits stays whole";
    for (size_t i = 1; i < 3; ++i)
    {
        const std::string& t = results[i].text;
        ASSERT_GE(t.size(), ellipsis.size());
        EXPECT_EQ(t.substr(t.size() - ellipsis.size()), ellipsis) << t;
        const std::string kept = t.substr(0, t.size() - ellipsis.size());
        EXPECT_EQ(utf8.substr(0, kept.size()), kept) << "a start of the text";
        // Cut before a character, never inside one.
        EXPECT_NE(static_cast<unsigned char>(utf8[kept.size()]) & 0xC0, 0x80) << t;
        EXPECT_LE(results[i].width, results[i].whole) << t;
        EXPECT_GT(kept.size(), 0u) << t;
    }
    EXPECT_LT(results[2].text.size(), results[1].text.size());
    EXPECT_EQ(results[3].text, ellipsis) << "too narrow for anything else";

    // A label draws the shortened text, where the plain one is cut off at its edge.
    auto* label = add(new VectorLabel(CRect(0, 0, 80, 30), utf8));
    const auto pixels = [&]
    {
        std::vector<CColor> out;
        for (int x = 40; x < 80; ++x)
            for (int y = 0; y < 30; ++y)
                out.push_back(at(x, y));
        return out;
    };
    render("label-cut");
    const auto cut = pixels();
    label->setShortened(true);
    render("label-shortened");
    EXPECT_NE(pixels(), cut);
}
