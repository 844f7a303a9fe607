#include "framework/gui/controls/DrawHelpers.h"

#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgraphicspath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    ctx->drawString(text.c_str(), rect, align, true);
}

std::string formatNumber(double value, double range)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), std::fabs(range) >= 10.0 ? "%.0f" : "%.2f", value);
    return buffer;
}

} // namespace mfk::gui
