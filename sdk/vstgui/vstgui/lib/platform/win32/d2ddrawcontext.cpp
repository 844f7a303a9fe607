// CDrawContext on Direct2D, with the same geometry rules as the Cairo back end: the clip in
// device pixels, then the user transform; arcs and ellipses are cubic Bézier curves here so
// that every shape goes through one path builder.
#include "../../cdrawcontext.h"
#include "../../cgraphicspath.h"

#include "../common/cairotext.h"
#include "../common/drawcontextstate.h"
#include "dwritefonts.h"
#include "dwritetext.h"
#include "win32factory.h"

#include <windows.h>

#include <d2d1.h>
#include <dwrite.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <algorithm>
#include <cmath>

using Microsoft::WRL::ComPtr;

namespace VSTGUI
{

namespace
{

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.;
}

D2D1_POINT_2F pt(double x, double y)
{
    return D2D1::Point2F(static_cast<FLOAT>(x), static_cast<FLOAT>(y));
}

D2D1_MATRIX_3X2_F matrix(const CGraphicsTransform& t)
{
    return D2D1::Matrix3x2F(static_cast<FLOAT>(t.m11), static_cast<FLOAT>(t.m21),
                            static_cast<FLOAT>(t.m12), static_cast<FLOAT>(t.m22),
                            static_cast<FLOAT>(t.dx), static_cast<FLOAT>(t.dy));
}

D2D1_MATRIX_3X2_F multiply(const D2D1_MATRIX_3X2_F& first, const D2D1_MATRIX_3X2_F& then)
{
    D2D1::Matrix3x2F r;
    r.SetProduct(*D2D1::Matrix3x2F::ReinterpretBaseType(&first),
                 *D2D1::Matrix3x2F::ReinterpretBaseType(&then));
    return r;
}

D2D1_CAP_STYLE d2dCap(CLineStyle::LineCap cap)
{
    switch (cap)
    {
    case CLineStyle::kLineCapRound:
        return D2D1_CAP_STYLE_ROUND;
    case CLineStyle::kLineCapSquare:
        return D2D1_CAP_STYLE_SQUARE;
    default:
        return D2D1_CAP_STYLE_FLAT;
    }
}

D2D1_LINE_JOIN d2dJoin(CLineStyle::LineJoin join)
{
    switch (join)
    {
    case CLineStyle::kLineJoinRound:
        return D2D1_LINE_JOIN_ROUND;
    case CLineStyle::kLineJoinBevel:
        return D2D1_LINE_JOIN_BEVEL;
    default:
        return D2D1_LINE_JOIN_MITER;
    }
}

// A path with Cairo's current-point rules (a line after a close starts at the closed figure's
// start; an arc joins the current point with a line).
class PathBuilder
{
public:
    PathBuilder(ID2D1Factory* factory, bool evenOdd)
    {
        if (factory && SUCCEEDED(factory->CreatePathGeometry(&geometry)) &&
            SUCCEEDED(geometry->Open(&sink)))
            sink->SetFillMode(evenOdd ? D2D1_FILL_MODE_ALTERNATE : D2D1_FILL_MODE_WINDING);
    }

    bool hasCurrentPoint() const { return hasCurrent; }

    void moveTo(double x, double y)
    {
        endFigure(false);
        current = start = pt(x, y);
        hasCurrent = true;
    }
    void lineTo(double x, double y)
    {
        if (!hasCurrent)
            return moveTo(x, y);
        beginFigure();
        if (sink)
            sink->AddLine(pt(x, y));
        current = pt(x, y);
    }
    void curveTo(double x1, double y1, double x2, double y2, double x, double y)
    {
        if (!hasCurrent)
            moveTo(x1, y1);
        beginFigure();
        if (sink)
            sink->AddBezier(D2D1::BezierSegment(pt(x1, y1), pt(x2, y2), pt(x, y)));
        current = pt(x, y);
    }
    void close()
    {
        if (!hasCurrent)
            return;
        beginFigure();
        endFigure(true);
        current = start;
    }
    void newSubPath()
    {
        endFigure(false);
        hasCurrent = false;
    }

    // An arc of the ellipse in rect, angles in radians, clockwise on screen as angles grow;
    // the sweep is normalised as cairo_arc and cairo_arc_negative do.
    void arc(const CRect& rect, double a0, double a1, bool clockwise)
    {
        const double rx = rect.getWidth() / 2.;
        const double ry = rect.getHeight() / 2.;
        if (rx <= 0. || ry <= 0.)
            return;
        const double cx = rect.left + rx;
        const double cy = rect.top + ry;
        if (clockwise)
            while (a1 < a0)
                a1 += 2. * kPi;
        else
            while (a1 > a0)
                a1 -= 2. * kPi;
        const double sx = cx + rx * std::cos(a0);
        const double sy = cy + ry * std::sin(a0);
        if (hasCurrent)
            lineTo(sx, sy);
        else
            moveTo(sx, sy);
        const double sweep = a1 - a0;
        const int segments =
            std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2.))));
        const double step = sweep / segments;
        const double k = 4. / 3. * std::tan(step / 4.);
        for (int i = 0; i < segments; ++i)
        {
            const double s = a0 + step * i;
            const double e = s + step;
            curveTo(cx + rx * (std::cos(s) - k * std::sin(s)),
                    cy + ry * (std::sin(s) + k * std::cos(s)),
                    cx + rx * (std::cos(e) + k * std::sin(e)),
                    cy + ry * (std::sin(e) - k * std::cos(e)), cx + rx * std::cos(e),
                    cy + ry * std::sin(e));
        }
    }
    void ellipse(const CRect& rect)
    {
        if (rect.getWidth() <= 0. || rect.getHeight() <= 0.)
            return;
        newSubPath();
        arc(rect, 0., 2. * kPi, true);
        close();
    }
    void rectangle(const CRect& r)
    {
        moveTo(r.left, r.top);
        lineTo(r.right, r.top);
        lineTo(r.right, r.bottom);
        lineTo(r.left, r.bottom);
        close();
    }
    void roundRect(const CRect& r, double radius)
    {
        const double w = r.getWidth();
        const double h = r.getHeight();
        if (w <= 0. || h <= 0.)
            return;
        radius = std::clamp(radius, 0., std::min(w, h) / 2.);
        if (radius <= 0.)
            return rectangle(r);
        const double d = 2. * radius;
        newSubPath();
        arc(CRect(r.right - d, r.top, r.right, r.top + d), -kPi / 2., 0., true);
        arc(CRect(r.right - d, r.bottom - d, r.right, r.bottom), 0., kPi / 2., true);
        arc(CRect(r.left, r.bottom - d, r.left + d, r.bottom), kPi / 2., kPi, true);
        arc(CRect(r.left, r.top, r.left + d, r.top + d), kPi, 1.5 * kPi, true);
        close();
    }

    // The two ends of every open figure, for caps drawn by hand.
    std::vector<D2D1_POINT_2F> ends;

    // Null when the geometry could not be made.
    ComPtr<ID2D1PathGeometry> finish()
    {
        endFigure(false);
        if (!sink || FAILED(sink->Close()))
            return nullptr;
        sink.Reset();
        return geometry;
    }

private:
    void beginFigure()
    {
        if (figureOpen || !sink)
            return;
        sink->BeginFigure(current, D2D1_FIGURE_BEGIN_FILLED);
        start = current;
        figureOpen = true;
    }
    void endFigure(bool closed)
    {
        if (!figureOpen)
            return;
        if (!closed)
        {
            ends.push_back(start);
            ends.push_back(current);
        }
        sink->EndFigure(closed ? D2D1_FIGURE_END_CLOSED : D2D1_FIGURE_END_OPEN);
        figureOpen = false;
    }

    ComPtr<ID2D1PathGeometry> geometry;
    ComPtr<ID2D1GeometrySink> sink;
    D2D1_POINT_2F current{};
    D2D1_POINT_2F start{};
    bool hasCurrent = false;
    bool figureOpen = false;
};

// Wine's Direct2D strokes open figures without their caps. A probe line with round caps tells
// whether this implementation draws them; where it does not, round caps are drawn as dots.
bool drawsRoundCaps(ID2D1Factory* factory)
{
    static const bool native = [factory]
    {
        const auto* win32 = getPlatformFactory().asWin32Factory();
        IWICImagingFactory* wic = win32 ? win32->getWICImagingFactory() : nullptr;
        ComPtr<IWICBitmap> bitmap;
        ComPtr<ID2D1RenderTarget> target;
        ComPtr<ID2D1SolidColorBrush> white;
        ComPtr<ID2D1StrokeStyle> round;
        if (!wic ||
            FAILED(wic->CreateBitmap(8, 8, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                     &bitmap)) ||
            FAILED(factory->CreateWicBitmapRenderTarget(
                bitmap.Get(),
                D2D1::RenderTargetProperties(
                    D2D1_RENDER_TARGET_TYPE_DEFAULT,
                    D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED),
                    96.f, 96.f),
                &target)) ||
            FAILED(target->CreateSolidColorBrush(D2D1::ColorF(1.f, 1.f, 1.f, 1.f), &white)) ||
            FAILED(factory->CreateStrokeStyle(
                D2D1::StrokeStyleProperties(D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND), nullptr, 0,
                &round)))
            return true;
        target->BeginDraw();
        target->Clear(D2D1::ColorF(0.f, 0.f, 0.f, 0.f));
        target->DrawLine(D2D1::Point2F(1.f, 4.f), D2D1::Point2F(3.f, 4.f), white.Get(), 4.f,
                         round.Get());
        if (FAILED(target->EndDraw()))
            return true;
        uint32_t pixel = 0;
        const WICRect beyondEnd{4, 4, 1, 1}; // 1.5 px past the end, inside a 2 px cap
        if (FAILED(bitmap->CopyPixels(&beyondEnd, 4, 4, reinterpret_cast<BYTE*>(&pixel))))
            return true;
        return (pixel >> 24) > 0x80;
    }();
    return native;
}

void drawCapDots(ID2D1RenderTarget* target, const std::vector<D2D1_POINT_2F>& ends,
                 ID2D1Brush* brush, double width)
{
    const FLOAT r = static_cast<FLOAT>(width / 2.);
    for (size_t i = 0; i < ends.size(); ++i)
    {
        // A figure of no length gets one dot, not two blended over each other.
        if (i % 2 == 1 && ends[i].x == ends[i - 1].x && ends[i].y == ends[i - 1].y)
            continue;
        target->FillEllipse(D2D1::Ellipse(ends[i], r, r), brush);
    }
}

// Whole-pixel coordinates for the integral draw mode; odd stroke widths sit on pixel centres.
double snap(double v, bool stroke, double width)
{
    const double r = std::round(v);
    return stroke && (static_cast<long>(std::lround(width)) % 2 == 1) ? r + 0.5 : r;
}

} // namespace

namespace
{

ComPtr<ID2D1SolidColorBrush> brush(ID2D1RenderTarget* target, const CColor& c, float alpha)
{
    ComPtr<ID2D1SolidColorBrush> b;
    target->CreateSolidColorBrush(D2D1::ColorF(c.getNormRed<float>(), c.getNormGreen<float>(),
                                               c.getNormBlue<float>(),
                                               c.getNormAlpha<float>() * alpha),
                                  &b);
    return b;
}

ComPtr<ID2D1StrokeStyle> strokeStyle(ID2D1RenderTarget* target, const CLineStyle& style)
{
    ComPtr<ID2D1Factory> factory;
    target->GetFactory(&factory);
    const auto& dashes = style.getDashLengths();
    // Direct2D counts dash lengths in line widths, as CLineStyle does.
    std::vector<FLOAT> lengths(dashes.begin(), dashes.end());
    const D2D1_STROKE_STYLE_PROPERTIES props = D2D1::StrokeStyleProperties(
        d2dCap(style.getLineCap()), d2dCap(style.getLineCap()), d2dCap(style.getLineCap()),
        d2dJoin(style.getLineJoin()), 10.f,
        lengths.empty() ? D2D1_DASH_STYLE_SOLID : D2D1_DASH_STYLE_CUSTOM,
        static_cast<FLOAT>(style.getDashPhase()));
    ComPtr<ID2D1StrokeStyle> s;
    if (factory)
        factory->CreateStrokeStyle(props, lengths.empty() ? nullptr : lengths.data(),
                                   static_cast<UINT32>(lengths.size()), &s);
    return s;
}

ComPtr<ID2D1Factory> factoryOf(ID2D1RenderTarget* target)
{
    ComPtr<ID2D1Factory> factory;
    target->GetFactory(&factory);
    return factory;
}

} // namespace

CDrawContext::CDrawContext(ID2D1RenderTarget* target, const CRect& surfaceRect, double scaleFactor)
    : target(target), surfaceRect(surfaceRect), scaleFactor(scaleFactor > 0. ? scaleFactor : 1.),
      state(std::make_unique<State>())
{
    if (target)
        target->AddRef();
    state->clipRect = surfaceRect;
}

CDrawContext::~CDrawContext() noexcept
{
    if (target)
        target->Release();
}

bool CDrawContext::ready() const
{
    return target != nullptr;
}

// Sets up the target for one primitive: the device clip (pushed; the caller pops it), then the
// user-space matrix and the antialiasing.
void CDrawContext::applyState()
{
    const D2D1_MATRIX_3X2_F base = multiply(
        D2D1::Matrix3x2F::Translation(static_cast<FLOAT>(-surfaceRect.left),
                                      static_cast<FLOAT>(-surfaceRect.top)),
        D2D1::Matrix3x2F::Scale(static_cast<FLOAT>(scaleFactor), static_cast<FLOAT>(scaleFactor)));
    target->SetTransform(base);
    const CRect& c = state->clipRect;
    target->PushAxisAlignedClip(D2D1::RectF(static_cast<FLOAT>(c.left), static_cast<FLOAT>(c.top),
                                            static_cast<FLOAT>(std::max(c.left, c.right)),
                                            static_cast<FLOAT>(std::max(c.top, c.bottom))),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    target->SetTransform(multiply(matrix(state->transform), base));
    target->SetAntialiasMode(state->drawMode.antiAliasing() ? D2D1_ANTIALIAS_MODE_PER_PRIMITIVE
                                                            : D2D1_ANTIALIAS_MODE_ALIASED);
}

namespace
{

// Fills and/or strokes the geometry of path by style.
void paint(ID2D1RenderTarget* target, PathBuilder& path, CDrawStyle style, const CColor& fill,
           const CColor& frame, float alpha, double width, const CLineStyle& lineStyle)
{
    auto geometry = path.finish();
    if (!geometry)
        return;
    if (style != kDrawStroked)
        if (auto b = brush(target, fill, alpha))
            target->FillGeometry(geometry.Get(), b.Get());
    if (style != kDrawFilled)
        if (auto b = brush(target, frame, alpha))
        {
            target->DrawGeometry(geometry.Get(), b.Get(), static_cast<FLOAT>(width),
                                 strokeStyle(target, lineStyle).Get());
            if (lineStyle.getLineCap() == CLineStyle::kLineCapRound &&
                !drawsRoundCaps(factoryOf(target).Get()))
                drawCapDots(target, path.ends, b.Get(), width);
        }
}

} // namespace

void CDrawContext::drawLine(const CPoint& start, const CPoint& end)
{
    if (!ready())
        return;
    applyState();
    CPoint a = start;
    CPoint b = end;
    if (state->drawMode.integralMode())
    {
        a(snap(a.x, true, state->lineWidth), snap(a.y, true, state->lineWidth));
        b(snap(b.x, true, state->lineWidth), snap(b.y, true, state->lineWidth));
    }
    PathBuilder path(factoryOf(target).Get(), false);
    path.moveTo(a.x, a.y);
    path.lineTo(b.x, b.y);
    paint(target, path, kDrawStroked, state->fillColor, state->frameColor, state->globalAlpha,
          state->lineWidth, state->lineStyle);
    target->PopAxisAlignedClip();
}

void CDrawContext::drawPolygon(const PointList& points, const CDrawStyle drawStyle)
{
    if (!ready() || points.empty())
        return;
    applyState();
    PathBuilder path(factoryOf(target).Get(), false);
    path.moveTo(points.front().x, points.front().y);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i].x, points[i].y);
    if (drawStyle != kDrawStroked)
        path.close(); // a stroked polygon stays open
    paint(target, path, drawStyle, state->fillColor, state->frameColor, state->globalAlpha,
          state->lineWidth, state->lineStyle);
    target->PopAxisAlignedClip();
}

void CDrawContext::drawRect(const CRect& rect, const CDrawStyle drawStyle)
{
    if (!ready())
        return;
    applyState();
    CRect r(rect);
    r.normalize();
    const bool integral = state->drawMode.integralMode();
    if (drawStyle != kDrawStroked)
    {
        CRect f(r);
        if (integral)
            f.makeIntegral();
        if (auto b = brush(target, state->fillColor, state->globalAlpha))
            target->FillRectangle(D2D1::RectF(static_cast<FLOAT>(f.left), static_cast<FLOAT>(f.top),
                                              static_cast<FLOAT>(f.right),
                                              static_cast<FLOAT>(f.bottom)),
                                  b.Get());
    }
    if (drawStyle != kDrawFilled)
    {
        CRect s(r);
        if (integral)
            s(snap(s.left, true, state->lineWidth), snap(s.top, true, state->lineWidth),
              snap(s.right, true, state->lineWidth) - 1.,
              snap(s.bottom, true, state->lineWidth) - 1.);
        if (auto b = brush(target, state->frameColor, state->globalAlpha))
            target->DrawRectangle(D2D1::RectF(static_cast<FLOAT>(s.left), static_cast<FLOAT>(s.top),
                                              static_cast<FLOAT>(s.right),
                                              static_cast<FLOAT>(s.bottom)),
                                  b.Get(), static_cast<FLOAT>(state->lineWidth),
                                  strokeStyle(target, state->lineStyle).Get());
    }
    target->PopAxisAlignedClip();
}

void CDrawContext::drawArc(const CRect& rect, const float startAngle1, const float endAngle2,
                           const CDrawStyle drawStyle)
{
    if (!ready())
        return;
    applyState();
    auto factory = factoryOf(target);
    if (drawStyle != kDrawStroked)
    {
        PathBuilder path(factory.Get(), false);
        const CPoint c = rect.getCenter();
        path.moveTo(c.x, c.y);
        path.arc(rect, radians(startAngle1), radians(endAngle2), true);
        path.close();
        paint(target, path, kDrawFilled, state->fillColor, state->frameColor, state->globalAlpha,
              state->lineWidth, state->lineStyle);
    }
    if (drawStyle != kDrawFilled)
    {
        PathBuilder path(factory.Get(), false);
        path.arc(rect, radians(startAngle1), radians(endAngle2), true);
        paint(target, path, kDrawStroked, state->fillColor, state->frameColor, state->globalAlpha,
              state->lineWidth, state->lineStyle);
    }
    target->PopAxisAlignedClip();
}

void CDrawContext::drawEllipse(const CRect& rect, const CDrawStyle drawStyle)
{
    if (!ready())
        return;
    applyState();
    CRect r(rect);
    r.normalize();
    PathBuilder path(factoryOf(target).Get(), false);
    path.ellipse(r);
    paint(target, path, drawStyle, state->fillColor, state->frameColor, state->globalAlpha,
          state->lineWidth, state->lineStyle);
    target->PopAxisAlignedClip();
}

void CDrawContext::drawPoint(const CPoint& point, const CColor& color)
{
    if (!ready())
        return;
    applyState();
    const double x = std::floor(point.x);
    const double y = std::floor(point.y);
    if (auto b = brush(target, color, state->globalAlpha))
        target->FillRectangle(D2D1::RectF(static_cast<FLOAT>(x), static_cast<FLOAT>(y),
                                          static_cast<FLOAT>(x + 1.), static_cast<FLOAT>(y + 1.)),
                              b.Get());
    target->PopAxisAlignedClip();
}

void CDrawContext::clearRect(const CRect& rect)
{
    if (!ready())
        return;
    applyState();
    target->PushAxisAlignedClip(
        D2D1::RectF(static_cast<FLOAT>(rect.left), static_cast<FLOAT>(rect.top),
                    static_cast<FLOAT>(rect.right), static_cast<FLOAT>(rect.bottom)),
        D2D1_ANTIALIAS_MODE_ALIASED);
    target->Clear(D2D1::ColorF(0.f, 0.f, 0.f, 0.f));
    target->PopAxisAlignedClip();
    target->PopAxisAlignedClip();
}

CCoord CDrawContext::getStringWidth(UTF8StringPtr pStr)
{
    if (!pStr || !*pStr || !state->font)
        return 0.;
    return DWriteText::width(DWriteText::makeLayout(*state->font, pStr).Get());
}

void CDrawContext::drawString(UTF8StringPtr string, const CPoint& point, bool antialias)
{
    if (!string || !*string || !state->font || !ready())
        return;
    auto layout = DWriteText::makeLayout(*state->font, string);
    if (!layout)
        return;
    applyState();
    // Grayscale: ClearType needs an opaque target, and these may be transparent. Glyphs are
    // filled as outlines, as Cairo does, which Wine's Direct2D can also do at small sizes.
    target->SetTextAntialiasMode(antialias ? D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE
                                           : D2D1_TEXT_ANTIALIAS_MODE_ALIASED);
    if (auto* dwrite = DWriteFonts::factory())
    {
        ComPtr<IDWriteRenderingParams> params;
        if (SUCCEEDED(dwrite->CreateCustomRenderingParams(1.8f, 0.5f, 0.f,
                                                          DWRITE_PIXEL_GEOMETRY_FLAT,
                                                          DWRITE_RENDERING_MODE_OUTLINE, &params)))
            target->SetTextRenderingParams(params.Get());
    }
    if (auto b = brush(target, state->fontColor, state->globalAlpha))
        target->DrawTextLayout(pt(point.x, point.y - DWriteText::baseline(layout.Get())),
                               layout.Get(), b.Get());
    target->PopAxisAlignedClip();
}

void CDrawContext::drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode,
                                    CGraphicsTransform* transformation)
{
    if (!path || !ready())
        return;
    applyState();
    if (transformation)
    {
        D2D1_MATRIX_3X2_F current;
        target->GetTransform(&current);
        target->SetTransform(multiply(matrix(*transformation), current));
    }
    PathBuilder builder(factoryOf(target).Get(), mode == kPathFilledEvenOdd);
    for (const auto& e : path->getElements())
    {
        using E = CGraphicsPath::Element;
        switch (e.type)
        {
        case E::kArc:
            if (!builder.hasCurrentPoint())
                builder.newSubPath();
            builder.arc(e.rect, radians(e.startAngle), radians(e.endAngle), e.clockwise);
            break;
        case E::kEllipse:
            builder.ellipse(e.rect);
            break;
        case E::kRect:
            builder.rectangle(e.rect);
            break;
        case E::kRoundRect:
            builder.roundRect(e.rect, e.radius);
            break;
        case E::kLine:
            builder.lineTo(e.point.x, e.point.y);
            break;
        case E::kBezierCurve:
            if (!builder.hasCurrentPoint())
                builder.moveTo(e.point.x, e.point.y);
            builder.curveTo(e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x,
                            e.point.y);
            break;
        case E::kBeginSubpath:
            builder.moveTo(e.point.x, e.point.y);
            break;
        case E::kCloseSubpath:
            builder.close();
            break;
        }
    }
    paint(target, builder, mode == kPathStroked ? kDrawStroked : kDrawFilled, state->fillColor,
          state->frameColor, state->globalAlpha, state->lineWidth, state->lineStyle);
    target->PopAxisAlignedClip();
}

} // namespace VSTGUI
