#include "framework/gui/controls/DrawHelpers.h"

#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgraphicspath.h"
#include "vstgui/lib/platform/iplatformfont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{

constexpr double kPi = 3.14159265358979323846;
// The knob's travel: from -135 to +135 degrees around straight up.
constexpr double kKnobStart = -0.75 * kPi;
constexpr double kKnobSweep = 1.5 * kPi;
// Largest angle one segment of an arc covers.
constexpr double kArcSegment = 0.035;

const CLineStyle kRoundLine(CLineStyle::kLineCapRound, CLineStyle::kLineJoinRound);

CRect squareAround(const CPoint& centre, CCoord radius)
{
    return CRect(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius);
}

// Characters drawn here rather than by the font: the bundled faces have no arrows, and the face
// a system substitutes differs from one system to the next, or is missing and leaves a box.
// Lengths in em of the text's font.
struct DrawnArrow
{
    const char* utf8;
    int dx, dy; // where the tip points, y down
    bool twoHeaded;
    double advance; // the room it takes in the line
    double length;  // from tail (or the other tip) to tip
};
constexpr DrawnArrow kDrawnArrows[] = {
    {"\u2190", -1, 0, false, 0.9, 0.78}, // leftwards
    {"\u2191", 0, -1, false, 0.5, 0.72}, // upwards
    {"\u2192", 1, 0, false, 0.9, 0.78},  // rightwards
    {"\u2193", 0, 1, false, 0.5, 0.72},  // downwards
    {"\u2194", 1, 0, true, 1.1, 0.98},   // left right
    {"\u2195", 0, 1, true, 0.5, 0.72},   // up down
};
// The arrows sit on the font's math axis, where its plus and minus signs are centred (0.33 em
// above the baseline in Roboto), with heads a little lower than its "x" and shafts about as thick
// as its strokes (regular, bold).
constexpr double kArrowAxis = 0.33;
constexpr double kArrowHeadLength = 0.28;
constexpr double kArrowHeadHalfWidth = 0.17;
constexpr double kArrowShaft[2] = {0.085, 0.13};

// A stretch of ordinary text, or one drawn arrow; width once measured.
struct Piece
{
    std::string text;
    const DrawnArrow* arrow = nullptr;
    double width = 0.;
};

const DrawnArrow* arrowAt(const std::string& text, size_t at)
{
    // All of them begin with this byte; most text has none.
    if (text[at] != '\xE2')
        return nullptr;
    for (const auto& arrow : kDrawnArrows)
        if (text.compare(at, std::strlen(arrow.utf8), arrow.utf8) == 0)
            return &arrow;
    return nullptr;
}

// text cut at the arrows drawn here; empty when it has none.
std::vector<Piece> piecesOf(const std::string& text)
{
    std::vector<Piece> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size();)
    {
        const DrawnArrow* arrow = arrowAt(text, i);
        if (!arrow)
        {
            ++i;
            continue;
        }
        if (i > start)
            pieces.push_back({text.substr(start, i - start)});
        pieces.push_back({std::string(), arrow});
        i += std::strlen(arrow->utf8);
        start = i;
    }
    if (!pieces.empty() && start < text.size())
        pieces.push_back({text.substr(start)});
    return pieces;
}

// Measures each piece in ctx's font of size em; the sum.
double measure(CDrawContext* ctx, std::vector<Piece>& pieces, double em)
{
    double sum = 0.;
    for (auto& p : pieces)
    {
        p.width = p.arrow ? p.arrow->advance * em : ctx->getStringWidth(p.text.c_str());
        sum += p.width;
    }
    return sum;
}

// ctx's device pixels in user space, when it draws unrotated: an arrow's edges then fall on
// pixel edges, as a hinted glyph's do, so that it is as crisp as the text and looks the same
// whether the back end smooths edges or not.
struct PixelGrid
{
    explicit PixelGrid(CDrawContext* ctx)
    {
        const CGraphicsTransform& t = ctx->getCurrentTransform();
        const double s = ctx->getScaleFactor();
        fits = t.m12 == 0. && t.m21 == 0. && t.m11 > 0. && t.m22 > 0. && s > 0.;
        if (!fits)
            return;
        sx = t.m11 * s;
        sy = t.m22 * s;
        ox = t.dx * s;
        oy = t.dy * s;
    }
    CPoint toDevice(const CPoint& p) const { return CPoint(p.x * sx + ox, p.y * sy + oy); }
    CPoint toUser(double x, double y) const { return CPoint((x - ox) / sx, (y - oy) / sy); }
    double snap(double v) const { return fits ? std::round(v) : v; }
    // The middle of a band `width` wide around v whose edges are pixel edges.
    double centreBand(double v, double width) const
    {
        if (!fits)
            return v;
        return std::fmod(width, 2.) == 1. ? std::floor(v) + 0.5 : std::round(v);
    }

    bool fits = false;
    double sx = 1., sy = 1., ox = 0., oy = 0.;
};

// One filled outline centred on centre (user space), built in device pixels: along runs with
// the arrow from its first end (left or top) to its last, across it.
void drawArrow(CDrawContext* ctx, const DrawnArrow& arrow, const CPoint& centre, double em,
               bool bold, const CColor& colour)
{
    const PixelGrid grid(ctx);
    const bool horizontal = arrow.dx != 0;
    const CPoint c = grid.toDevice(centre);
    const double alongScale = (horizontal ? grid.sx : grid.sy) * em;
    const double acrossScale = (horizontal ? grid.sy : grid.sx) * em;

    const double half = arrow.length * alongScale / 2.;
    const double first = grid.snap((horizontal ? c.x : c.y) - half);
    const double last = grid.snap((horizontal ? c.x : c.y) + half);
    const double head = std::max(1., grid.snap(kArrowHeadLength * alongScale));
    const double shaft = std::max(1., grid.snap(kArrowShaft[bold ? 1 : 0] * acrossScale));
    const double mid = grid.centreBand(horizontal ? c.y : c.x, shaft);
    const double side = shaft / 2.;
    const double wing = side + std::max(1., grid.snap(kArrowHeadHalfWidth * acrossScale - side));

    PointList outline;
    const auto add = [&](double along, double across)
    {
        outline.push_back(horizontal ? grid.toUser(along, mid + across)
                                     : grid.toUser(mid + across, along));
    };
    const bool tipLast = arrow.twoHeaded || arrow.dx + arrow.dy > 0;
    const bool tipFirst = arrow.twoHeaded || !tipLast;
    if (tipFirst)
    {
        add(first, 0.);
        add(first + head, -wing);
        add(first + head, -side);
    }
    else
        add(first, -side);
    if (tipLast)
    {
        add(last - head, -side);
        add(last - head, -wing);
        add(last, 0.);
        add(last - head, wing);
        add(last - head, side);
    }
    else
    {
        add(last, -side);
        add(last, side);
    }
    if (tipFirst)
    {
        add(first + head, side);
        add(first + head, wing);
    }
    else
        add(first, side);
    ctx->setFillColor(colour);
    ctx->drawPolygon(outline, kDrawFilled);
}

} // namespace

void beginVectorDraw(CDrawContext* ctx)
{
    if (ctx)
        ctx->setDrawMode(kAntiAliasing | kNonIntegralMode);
}

void fillRoundRect(CDrawContext* ctx, const CRect& rect, CCoord radius, const CColor& colour)
{
    if (!ctx)
        return;
    auto path = owned(ctx->createRoundRectGraphicsPath(rect, radius));
    if (!path)
        return;
    ctx->setFillColor(colour);
    ctx->drawGraphicsPath(path, CDrawContext::kPathFilled);
}

void strokeRoundRect(CDrawContext* ctx, const CRect& rect, CCoord radius, const CColor& colour,
                     CCoord width)
{
    if (!ctx)
        return;
    auto path = owned(ctx->createRoundRectGraphicsPath(rect, radius));
    if (!path)
        return;
    ctx->setFrameColor(colour);
    ctx->setLineWidth(width);
    ctx->setLineStyle(kLineSolid);
    ctx->drawGraphicsPath(path, CDrawContext::kPathStroked);
}

void fillCircle(CDrawContext* ctx, const CPoint& centre, CCoord radius, const CColor& colour)
{
    if (!ctx)
        return;
    ctx->setFillColor(colour);
    ctx->drawEllipse(squareAround(centre, radius), kDrawFilled);
}

void strokeCircle(CDrawContext* ctx, const CPoint& centre, CCoord radius, const CColor& colour,
                  CCoord width)
{
    if (!ctx)
        return;
    ctx->setFrameColor(colour);
    ctx->setLineWidth(width);
    ctx->setLineStyle(kLineSolid);
    ctx->drawEllipse(squareAround(centre, radius), kDrawStroked);
}

void drawLine(CDrawContext* ctx, const CPoint& from, const CPoint& to, CCoord width,
              const CColor& colour)
{
    if (!ctx)
        return;
    ctx->setFrameColor(colour);
    ctx->setLineWidth(width);
    ctx->setLineStyle(kRoundLine);
    ctx->drawLine(from, to);
    ctx->setLineStyle(kLineSolid);
}

void drawArc(CDrawContext* ctx, const CPoint& centre, CCoord radius, double startAngle,
             double endAngle, CCoord width, const CColor& colour)
{
    if (!ctx)
        return;
    const double sweep = endAngle - startAngle;
    // Even a zero sweep keeps two segments, so the round caps still mark the spot.
    const int segments = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / kArcSegment)));
    std::vector<CPoint> points;
    points.reserve(static_cast<size_t>(segments) + 1);
    for (int i = 0; i <= segments; ++i)
        points.push_back(pointOnCircle(centre, radius, startAngle + i * sweep / segments));
    ctx->setFrameColor(colour);
    ctx->setLineWidth(width);
    ctx->setLineStyle(kRoundLine);
    ctx->drawPolygon(points, kDrawStroked);
    ctx->setLineStyle(kLineSolid);
}

double knobRadius(const CRect& rect)
{
    const double r = std::min(rect.getWidth(), rect.getHeight()) / 2.0 - 7.0;
    return std::clamp(r, 8.0, 48.0);
}

CPoint pointOnCircle(const CPoint& centre, double radius, double angle)
{
    return CPoint(centre.x + std::sin(angle) * radius, centre.y - std::cos(angle) * radius);
}

double drawKnob(CDrawContext* ctx, const CRect& rect, double value, const KnobStyle& style)
{
    const CPoint centre = rect.getCenter();
    const double r = knobRadius(rect);
    if (style.focused)
        strokeCircle(ctx, centre, r + 4.0, Theme::accent, kFocusRingWidth);
    fillCircle(ctx, centre, r, Theme::knobBody);
    drawArc(ctx, centre, r, kKnobStart, kKnobStart + kKnobSweep, 5.0, Theme::border);
    const double angle = kKnobStart + value * kKnobSweep;
    if (value > 0.002)
        drawArc(ctx, centre, r, kKnobStart, angle, 5.0, style.arcColour);
    drawLine(ctx, centre, pointOnCircle(centre, r, angle), 4.5, style.pointerColour);
    fillCircle(ctx, centre, 6.0, Theme::border);
    return r;
}

void drawText(CDrawContext* ctx, const std::string& text, const CRect& rect, CHoriTxtAlign align,
              CFontDesc* font, const CColor& colour)
{
    if (!ctx || text.empty())
        return;
    ctx->setFont(font);
    ctx->setFontColor(colour);
    auto pieces = font ? piecesOf(text) : std::vector<Piece>();
    const auto face = pieces.empty() ? nullptr : font->getPlatformFont();
    if (!face)
    {
        ctx->drawString(text.c_str(), rect, align, true);
        return;
    }
    const double em = font->getSize();
    const double width = measure(ctx, pieces, em);
    double x = align == kLeftText     ? rect.left
               : align == kCenterText ? rect.left + (rect.getWidth() - width) / 2.
                                      : rect.right - width;
    // Centred by the face's ascent and descent, as the toolkit's back ends centre a line of text
    // without arrows.
    const double baseline =
        rect.top + rect.getHeight() / 2. + (face->getAscent() - face->getDescent()) / 2.;
    // Glyphs sit on a whole pixel row on some back ends; the arrows follow.
    const PixelGrid grid(ctx);
    const double arrowBaseline =
        grid.toUser(0., grid.snap(grid.toDevice(CPoint(0., baseline)).y)).y;
    const bool bold = (font->getStyle() & kBoldFace) != 0;
    for (const auto& p : pieces)
    {
        if (p.arrow)
            drawArrow(ctx, *p.arrow, CPoint(x + p.width / 2., arrowBaseline - kArrowAxis * em), em,
                      bold, colour);
        else
            ctx->drawString(p.text.c_str(), CPoint(x, baseline), true);
        x += p.width;
    }
}

double textWidth(CDrawContext* ctx, const std::string& text, CFontDesc* font)
{
    if (!ctx || !font || text.empty())
        return 0.;
    ctx->setFont(font);
    auto pieces = piecesOf(text);
    return pieces.empty() ? ctx->getStringWidth(text.c_str())
                          : measure(ctx, pieces, font->getSize());
}

std::string fitText(CDrawContext* ctx, const std::string& text, CFontDesc* font, double width)
{
    if (textWidth(ctx, text, font) <= width)
        return text;
    static const std::string kEllipsis = "\u2026";
    // Cut at character starts only: the first k characters, for the largest k that fits.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    const auto prefix = [&](size_t k)
    { return text.substr(0, k < starts.size() ? starts[k] : text.size()); };
    size_t lo = 0, hi = starts.empty() ? 0 : starts.size() - 1;
    while (lo < hi)
    {
        const size_t mid = (lo + hi + 1) / 2;
        if (textWidth(ctx, prefix(mid) + kEllipsis, font) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return prefix(lo) + kEllipsis;
}

std::string formatNumber(double value, double range)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), std::fabs(range) >= 10.0 ? "%.0f" : "%.2f", value);
    return buffer;
}

} // namespace mfk::gui
