#include "cdrawcontext.h"

#include "cgraphicspath.h"
#include "platform/common/cairotext.h"
#include "platform/common/drawcontextstate.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.;
}

cairo_line_cap_t cairoCap(CLineStyle::LineCap cap)
{
    switch (cap)
    {
    case CLineStyle::kLineCapRound:
        return CAIRO_LINE_CAP_ROUND;
    case CLineStyle::kLineCapSquare:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

cairo_line_join_t cairoJoin(CLineStyle::LineJoin join)
{
    switch (join)
    {
    case CLineStyle::kLineJoinRound:
        return CAIRO_LINE_JOIN_ROUND;
    case CLineStyle::kLineJoinBevel:
        return CAIRO_LINE_JOIN_BEVEL;
    default:
        return CAIRO_LINE_JOIN_MITER;
    }
}

// An ellipse inscribed in rect as a closed sub-path.
void ellipsePath(cairo_t* cr, const CRect& rect)
{
    const double rx = rect.getWidth() / 2.;
    const double ry = rect.getHeight() / 2.;
    if (rx <= 0. || ry <= 0.)
        return;
    cairo_save(cr);
    cairo_translate(cr, rect.left + rx, rect.top + ry);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0., 0., 1., 0., 2. * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void arcPath(cairo_t* cr, const CRect& rect, double startDeg, double endDeg, bool clockwise,
             bool fromCurrent)
{
    const double rx = rect.getWidth() / 2.;
    const double ry = rect.getHeight() / 2.;
    if (rx <= 0. || ry <= 0.)
        return;
    cairo_save(cr);
    cairo_translate(cr, rect.left + rx, rect.top + ry);
    cairo_scale(cr, rx, ry);
    if (!fromCurrent)
        cairo_new_sub_path(cr);
    if (clockwise)
        cairo_arc(cr, 0., 0., 1., radians(startDeg), radians(endDeg));
    else
        cairo_arc_negative(cr, 0., 0., 1., radians(startDeg), radians(endDeg));
    cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, const CRect& r, double radius)
{
    const double w = r.getWidth();
    const double h = r.getHeight();
    if (w <= 0. || h <= 0.)
        return;
    radius = std::clamp(radius, 0., std::min(w, h) / 2.);
    if (radius <= 0.)
    {
        cairo_rectangle(cr, r.left, r.top, w, h);
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.right - radius, r.top + radius, radius, -kPi / 2., 0.);
    cairo_arc(cr, r.right - radius, r.bottom - radius, radius, 0., kPi / 2.);
    cairo_arc(cr, r.left + radius, r.bottom - radius, radius, kPi / 2., kPi);
    cairo_arc(cr, r.left + radius, r.top + radius, radius, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

} // namespace

CDrawContext::CDrawContext(cairo_surface_t* surface, const CRect& surfaceRect, double scaleFactor)
    : surfaceRect(surfaceRect), scaleFactor(scaleFactor > 0. ? scaleFactor : 1.),
      state(std::make_unique<State>())
{
    if (surface)
        cr = cairo_create(surface);
    state->clipRect = surfaceRect;
}

CDrawContext::~CDrawContext() noexcept
{
    if (cr)
        cairo_destroy(cr);
}

bool CDrawContext::ready() const
{
    return cr && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

// Sets up cr for one primitive: the device clip, then the user-space matrix and the line
// settings. The caller brackets it with cairo_save and cairo_restore.
void CDrawContext::applyState()
{
    cairo_identity_matrix(cr);
    cairo_scale(cr, scaleFactor, scaleFactor);
    cairo_translate(cr, -surfaceRect.left, -surfaceRect.top);
    cairo_reset_clip(cr);
    const CRect& c = state->clipRect;
    cairo_rectangle(cr, c.left, c.top, std::max(0., c.getWidth()), std::max(0., c.getHeight()));
    cairo_clip(cr);
    const auto& t = state->transform;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
    cairo_transform(cr, &m);
    cairo_set_antialias(cr, state->drawMode.antiAliasing() ? CAIRO_ANTIALIAS_DEFAULT
                                                           : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, state->lineWidth);
    cairo_set_line_cap(cr, cairoCap(state->lineStyle.getLineCap()));
    cairo_set_line_join(cr, cairoJoin(state->lineStyle.getLineJoin()));
    const auto& dashes = state->lineStyle.getDashLengths();
    if (dashes.empty())
        cairo_set_dash(cr, nullptr, 0, 0.);
    else
    {
        // Dash lengths count in line widths.
        std::vector<double> scaled;
        scaled.reserve(dashes.size());
        for (double d : dashes)
            scaled.push_back(d * state->lineWidth);
        cairo_set_dash(cr, scaled.data(), static_cast<int>(scaled.size()),
                       state->lineStyle.getDashPhase() * state->lineWidth);
    }
}

namespace
{

void setSource(cairo_t* cr, const CColor& c, float alpha)
{
    cairo_set_source_rgba(cr, c.getNormRed<double>(), c.getNormGreen<double>(),
                          c.getNormBlue<double>(), c.getNormAlpha<double>() * alpha);
}

// Fills and/or strokes the current path by style; the path survives the fill when a stroke
// follows.
void paintPath(cairo_t* cr, CDrawStyle style, const CColor& fill, const CColor& frame, float alpha)
{
    if (style != kDrawStroked)
    {
        setSource(cr, fill, alpha);
        if (style == kDrawFilledAndStroked)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
    }
    if (style != kDrawFilled)
    {
        setSource(cr, frame, alpha);
        cairo_stroke(cr);
    }
}

// Whole-pixel coordinates for the integral draw mode; odd stroke widths sit on pixel centres.
double snap(double v, bool stroke, double width)
{
    const double r = std::round(v);
    return stroke && (static_cast<long>(std::lround(width)) % 2 == 1) ? r + 0.5 : r;
}

} // namespace

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    if (!ready())
        return;
    cairo_save(cr);
    applyState();
    CPoint a = start;
    CPoint b = end;
    if (state->drawMode.integralMode())
    {
        a(snap(a.x, true, state->lineWidth), snap(a.y, true, state->lineWidth));
        b(snap(b.x, true, state->lineWidth), snap(b.y, true, state->lineWidth));
    }
    cairo_move_to(cr, a.x, a.y);
    cairo_line_to(cr, b.x, b.y);
    setSource(cr, state->frameColor, state->globalAlpha);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void CDrawContext::drawPolygon(const PointList& points, const CDrawStyle drawStyle)
{
    if (!ready() || points.empty())
        return;
    cairo_save(cr);
    applyState();
    cairo_move_to(cr, points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    if (drawStyle != kDrawStroked)
        cairo_close_path(cr); // a stroked polygon stays open
    paintPath(cr, drawStyle, state->fillColor, state->frameColor, state->globalAlpha);
    cairo_restore(cr);
}

void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle)
{
    if (!ready())
        return;
    cairo_save(cr);
    applyState();
    CRect r(rect);
    r.normalize();
    const bool integral = state->drawMode.integralMode();
    if (drawStyle != kDrawStroked)
    {
        CRect f(r);
        if (integral)
            f.makeIntegral();
        cairo_rectangle(cr, f.left, f.top, f.getWidth(), f.getHeight());
        setSource(cr, state->fillColor, state->globalAlpha);
        cairo_fill(cr);
    }
    if (drawStyle != kDrawFilled)
    {
        CRect s(r);
        if (integral)
            s(snap(s.left, true, state->lineWidth), snap(s.top, true, state->lineWidth),
              snap(s.right, true, state->lineWidth) - 1.,
              snap(s.bottom, true, state->lineWidth) - 1.);
        cairo_rectangle(cr, s.left, s.top, s.getWidth(), s.getHeight());
        setSource(cr, state->frameColor, state->globalAlpha);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void CDrawContext::drawArc(const CRect& rect, const float startAngle1, const float endAngle2,
                           const CDrawStyle drawStyle)
{
    if (!ready())
        return;
    cairo_save(cr);
    applyState();
    if (drawStyle != kDrawStroked)
    {
        const CPoint c = rect.getCenter();
        cairo_move_to(cr, c.x, c.y);
        arcPath(cr, rect, startAngle1, endAngle2, true, true);
        cairo_close_path(cr);
        setSource(cr, state->fillColor, state->globalAlpha);
        cairo_fill(cr);
    }
    if (drawStyle != kDrawFilled)
    {
        arcPath(cr, rect, startAngle1, endAngle2, true, false);
        setSource(cr, state->frameColor, state->globalAlpha);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void CDrawContext::drawEllipse(const CRect& rect, const CDrawStyle drawStyle)
{
    if (!ready())
        return;
    cairo_save(cr);
    applyState();
    CRect r(rect);
    r.normalize();
    ellipsePath(cr, r);
    paintPath(cr, drawStyle, state->fillColor, state->frameColor, state->globalAlpha);
    cairo_restore(cr);
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    if (!ready())
        return;
    cairo_save(cr);
    applyState();
    cairo_rectangle(cr, std::floor(point.x), std::floor(point.y), 1., 1.);
    setSource(cr, color, state->globalAlpha);
    cairo_fill(cr);
    cairo_restore(cr);
}

void CDrawContext::clearRect(const CRect& rect)
{
    if (!ready())
        return;
    cairo_save(cr);
    applyState();
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, rect.left, rect.top, rect.getWidth(), rect.getHeight());
    cairo_fill(cr);
    cairo_restore(cr);
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr pStr)
{
    if (!pStr || !*pStr || !state->font)
        return 0.;
    return CairoText::textWidth(*state->font, pStr);
}

void CDrawContext::drawString(UTF8StringPtr string, const CPoint& point, bool antialias)
{
    if (!string || !*string || !state->font || !ready())
        return;
    cairo_save(cr);
    applyState();
    if (!antialias)
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    setSource(cr, state->fontColor, state->globalAlpha);
    CairoText::showText(cr, *state->font, string, point.x, point.y);
    cairo_restore(cr);
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode,
                                    CGraphicsTransform* transformation)
{
    if (!path || !ready())
        return;
    cairo_save(cr);
    applyState();
    if (transformation)
    {
        const auto& t = *transformation;
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.m11, t.m21, t.m12, t.m22, t.dx, t.dy);
        cairo_transform(cr, &m);
    }
    cairo_new_path(cr);
    for (const auto& e : path->getElements())
    {
        using E = CGraphicsPath::Element;
        switch (e.type)
        {
        case E::kArc:
            arcPath(cr, e.rect, e.startAngle, e.endAngle, e.clockwise, cairo_has_current_point(cr));
            break;
        case E::kEllipse:
            ellipsePath(cr, e.rect);
            break;
        case E::kRect:
            cairo_rectangle(cr, e.rect.left, e.rect.top, e.rect.getWidth(), e.rect.getHeight());
            break;
        case E::kRoundRect:
            roundRectPath(cr, e.rect, e.radius);
            break;
        case E::kLine:
            if (cairo_has_current_point(cr))
                cairo_line_to(cr, e.point.x, e.point.y);
            else
                cairo_move_to(cr, e.point.x, e.point.y);
            break;
        case E::kBezierCurve:
            if (!cairo_has_current_point(cr))
                cairo_move_to(cr, e.point.x, e.point.y);
            cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x,
                           e.point.y);
            break;
        case E::kBeginSubpath:
            cairo_move_to(cr, e.point.x, e.point.y);
            break;
        case E::kCloseSubpath:
            cairo_close_path(cr);
            break;
        }
    }
    if (mode == kPathStroked)
    {
        setSource(cr, state->frameColor, state->globalAlpha);
        cairo_stroke(cr);
    }
    else
    {
        cairo_set_fill_rule(cr, mode == kPathFilledEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                           : CAIRO_FILL_RULE_WINDING);
        setSource(cr, state->fillColor, state->globalAlpha);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace VSTGUI
