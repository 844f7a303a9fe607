// A graphics path made with CDrawContext::createGraphicsPath, drawn with drawGraphicsPath.
#pragma once

#include "crect.h"
#include "vstguifwd.h"

#include <vector>

namespace VSTGUI
{

class CGraphicsPath : public AtomicReferenceCounted
{
public:
    ~CGraphicsPath() noexcept override = default;

    // Angles in degrees, 0 pointing right, growing clockwise on screen.
    void addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise);
    void addEllipse(const CRect& rect);
    void addRect(const CRect& rect);
    void addRoundRect(const CRect& size, CCoord radius);
    void addLine(const CPoint& to);
    void addBezierCurve(const CPoint& control1, const CPoint& control2, const CPoint& end);
    void addPath(const CGraphicsPath& path, CGraphicsTransform* transformation = nullptr);
    void beginSubpath(const CPoint& start);
    void closeSubpath();

    CRect getBoundingBox() const;
    bool hitTest(const CPoint& p, bool evenOddFilled = false,
                 CGraphicsTransform* transform = nullptr) const;
    void dirty() {}

    // What the path is made of, in the order added; read by the draw context.
    struct Element
    {
        enum Type
        {
            kArc,
            kEllipse,
            kRect,
            kRoundRect,
            kLine,
            kBezierCurve,
            kBeginSubpath,
            kCloseSubpath
        };
        Type type = kLine;
        CRect rect;
        CPoint point;
        CPoint control1;
        CPoint control2;
        double startAngle = 0.;
        double endAngle = 0.;
        double radius = 0.;
        bool clockwise = true;
    };
    const std::vector<Element>& getElements() const { return elements; }

protected:
    friend class CDrawContext;
    CGraphicsPath() = default;

private:
    std::vector<Element> elements;
};

} // namespace VSTGUI
