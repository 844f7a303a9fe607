// The draw context: colours, lines, shapes, graphics paths and text on a Cairo surface.
#pragma once

#include "ccolor.h"
#include "cdrawdefs.h"
#include "cfont.h"
#include "cgraphicstransform.h"
#include "clinestyle.h"
#include "crect.h"
#include "vstguifwd.h"

#include <memory>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
struct ID2D1RenderTarget;

namespace VSTGUI
{

class CDrawContext : public AtomicReferenceCounted
{
public:
    enum PathDrawMode
    {
        kPathFilled,
        kPathFilledEvenOdd,
        kPathStroked
    };

    // Applies a transform for the lifetime of this object.
    class Transform
    {
    public:
        Transform(CDrawContext& context, const CGraphicsTransform& transformation);
        ~Transform() noexcept;
        Transform(const Transform&) = delete;
        Transform& operator=(const Transform&) = delete;

    private:
        CDrawContext& context;
        bool pushed;
    };

    // Back end: draws on surface, whose area is surfaceRect in device pixels; scaleFactor is
    // the surface's pixels per device pixel. Takes its own reference to the surface.
#if defined(_WIN32)
    // Back end on Windows: draws on target between its BeginDraw and EndDraw, which the caller
    // makes; target's DPI is 96 so that its units are pixels. Takes its own reference.
    CDrawContext(ID2D1RenderTarget* target, const CRect& surfaceRect, double scaleFactor = 1.);
#else
    CDrawContext(cairo_surface_t* surface, const CRect& surfaceRect, double scaleFactor = 1.);
#endif
    ~CDrawContext() noexcept override;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void drawLine(const LinePair& line);
    void drawLine(const CPoint& start, const CPoint& end);
    void drawLines(const LineList& lines);
    // An open polyline when stroked; filled shapes are closed.
    void drawPolygon(const PointList& polygonPointList, const CDrawStyle drawStyle = kDrawStroked);
    void drawRect(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
    // Angles in degrees, 0 pointing right, clockwise on screen.
    void drawArc(const CRect& rect, const float startAngle1, const float endAngle2,
                 const CDrawStyle drawStyle = kDrawStroked);
    void drawEllipse(const CRect& rect, const CDrawStyle drawStyle = kDrawStroked);
    void drawPoint(const CPoint& point, const CColor& color);
    // Makes rect fully transparent.
    void clearRect(const CRect& rect);

    void setLineStyle(const CLineStyle& style);
    const CLineStyle& getLineStyle() const;
    void setLineWidth(CCoord width);
    CCoord getLineWidth() const;
    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const;
    void setClipRect(const CRect& clip);
    CRect& getClipRect(CRect& clip) const;
    void resetClipRect();
    void setFillColor(const CColor& color);
    CColor getFillColor() const;
    void setFrameColor(const CColor& color);
    CColor getFrameColor() const;
    void setFontColor(const CColor& color);
    CColor getFontColor() const;
    void setGlobalAlpha(float newAlpha);
    float getGlobalAlpha() const;

    // size 0 keeps the font's size, style -1 its style.
    void setFont(const CFontRef font, const CCoord& size = 0, const int32_t& style = -1);
    CFontRef getFont() const;
    CCoord getStringWidth(UTF8StringPtr pStr);
    // Draws one line of text in rect with the horizontal alignment, vertically centred.
    void drawString(UTF8StringPtr string, const CRect& rect,
                    const CHoriTxtAlign hAlign = kCenterText, bool antialias = true);
    // Draws text with its baseline starting at point.
    void drawString(UTF8StringPtr string, const CPoint& point, bool antialias = true);

    void saveGlobalState();
    void restoreGlobalState();

    // Null when the context cannot make paths (a surface in error). The caller owns the path.
    CGraphicsPath* createGraphicsPath();
    CGraphicsPath* createRoundRectGraphicsPath(const CRect& size, CCoord radius);
    void drawGraphicsPath(CGraphicsPath* path, PathDrawMode mode = kPathFilled,
                          CGraphicsTransform* transformation = nullptr);

    const CGraphicsTransform& getCurrentTransform() const;
    const CRect& getAbsoluteClipRect() const;
    double getScaleFactor() const;
    const CRect& getSurfaceRect() const
    {
        return surfaceRect;
    }

#if defined(_WIN32)
    ID2D1RenderTarget* getD2DRenderTarget() const
    {
        return target;
    }
#else
    // Back end: the Cairo context, for platform code only.
    cairo_t* getCairo() const
    {
        return cr;
    }
#endif

private:
    struct State;

    void pushTransform(const CGraphicsTransform& transformation);
    void popTransform();
    void applyState();
    bool ready() const;

#if defined(_WIN32)
    ID2D1RenderTarget* target = nullptr;
#else
    cairo_t* cr = nullptr;
#endif
    CRect surfaceRect;
    double scaleFactor;
    std::unique_ptr<State> state;
    std::vector<State> stateStack;
    std::vector<CGraphicsTransform> transformStack;
};

} // namespace VSTGUI
