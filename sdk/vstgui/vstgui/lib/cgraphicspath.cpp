/*
 * Records shapes as a flat list of elements and answers geometric questions from it, without
 * drawing anything itself. The adding methods append one element each, except addPath, which
 * copies in another path's whole list. Order matters, because a line or curve stores no start
 * point of its own. hitTest relies on getBoundingBox, which walks the list on each call, so there
 * is no cached box to refresh after an addition.
 */
#include "cgraphicspath.h"

#include "cgraphicstransform.h"

#include <algorithm>
#include <cmath>

namespace VSTGUI
{

namespace
{

// Sets only the type and rectangle; the other fields keep their defaults from the header, so a
// caller fills in just what its type needs.
CGraphicsPath::Element element(CGraphicsPath::Element::Type type, const CRect& rect = CRect())
{
    CGraphicsPath::Element e;
    e.type = type;
    e.rect = rect;
    return e;
}

} // namespace

void CGraphicsPath::addArc(const CRect& rect, double startAngle, double endAngle, bool clockwise)
{
    Element e = element(Element::kArc, rect);
    e.startAngle = startAngle;
    e.endAngle = endAngle;
    e.clockwise = clockwise;
    elements.push_back(e);
}

void CGraphicsPath::addEllipse(const CRect& rect)
{
    elements.push_back(element(Element::kEllipse, rect));
}

void CGraphicsPath::addRect(const CRect& rect)
{
    elements.push_back(element(Element::kRect, rect));
}

void CGraphicsPath::addRoundRect(const CRect& size, CCoord radius)
{
    Element e = element(Element::kRoundRect, size);
    e.radius = radius;
    elements.push_back(e);
}

void CGraphicsPath::addLine(const CPoint& to)
{
    Element e = element(Element::kLine);
    e.point = to;
    elements.push_back(e);
}

void CGraphicsPath::addBezierCurve(const CPoint& control1, const CPoint& control2,
                                   const CPoint& end)
{
    Element e = element(Element::kBezierCurve);
    e.control1 = control1;
    e.control2 = control2;
    e.point = end;
    elements.push_back(e);
}

void CGraphicsPath::addPath(const CGraphicsPath& path, CGraphicsTransform* transformation)
{
    // Taken by value, so transforming an element leaves the source path unchanged.
    for (Element e : path.elements)
    {
        if (transformation)
        {
            transformation->transform(e.rect);
            transformation->transform(e.point);
            transformation->transform(e.control1);
            transformation->transform(e.control2);
        }
        elements.push_back(e);
    }
}

void CGraphicsPath::beginSubpath(const CPoint& start)
{
    Element e = element(Element::kBeginSubpath);
    e.point = start;
    elements.push_back(e);
}

void CGraphicsPath::closeSubpath()
{
    elements.push_back(element(Element::kCloseSubpath));
}

CRect CGraphicsPath::getBoundingBox() const
{
    CRect box;
    // Lets the first rectangle replace the box instead of merging with it; otherwise the initial
    // value of box would count as part of the path.
    bool first = true;
    auto add = [&](const CRect& r)
    {
        if (first)
            box = r;
        else
        {
            box.left = std::min(box.left, r.left);
            box.top = std::min(box.top, r.top);
            box.right = std::max(box.right, r.right);
            box.bottom = std::max(box.bottom, r.bottom);
        }
        first = false;
    };
    for (const auto& e : elements)
    {
        switch (e.type)
        {
        // An arc counts with the whole rectangle of its ellipse, so the box can be larger than the
        // visible part.
        case Element::kArc:
        case Element::kEllipse:
        case Element::kRect:
        case Element::kRoundRect:
            add(e.rect);
            break;
        case Element::kLine:
        case Element::kBeginSubpath:
            add(CRect(e.point.x, e.point.y, e.point.x, e.point.y));
            break;
        case Element::kBezierCurve:
            // A Bezier curve stays within the hull of its end and control points, so these contain
            // it, though not tightly: from (0,0) to (10,0) with controls (0,10) and (10,10), the
            // box reaches y = 10 but the curve only 7.5.
            add(CRect(e.point.x, e.point.y, e.point.x, e.point.y));
            add(CRect(e.control1.x, e.control1.y, e.control1.x, e.control1.y));
            add(CRect(e.control2.x, e.control2.y, e.control2.x, e.control2.y));
            break;
        case Element::kCloseSubpath:
            break;
        }
    }
    return box;
}

bool CGraphicsPath::hitTest(const CPoint& p, bool /*evenOddFilled*/,
                            CGraphicsTransform* transform) const
{
    CRect box = getBoundingBox();
    // Moves the box, not the point, so p must already be in the transform's target coordinates.
    if (transform)
        transform->transform(box);
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

} // namespace VSTGUI
