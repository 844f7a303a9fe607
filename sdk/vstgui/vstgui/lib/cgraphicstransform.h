// An affine transform of points and rectangles.
#pragma once

#include "crect.h"

#include <cmath>

namespace VSTGUI
{

// Holds a 2x2 matrix plus an offset: x' = m11*x + m12*y + dx and y' = m21*x + m22*y + dy. The
// default is the identity.
struct CGraphicsTransform
{
    double m11 = 1.;
    double m12 = 0.;
    double m21 = 0.;
    double m22 = 1.;
    double dx = 0.;
    double dy = 0.;

    CGraphicsTransform() = default;
    CGraphicsTransform(double m11, double m12, double m21, double m22, double dx, double dy)
        : m11(m11), m12(m12), m21(m21), m22(m22), dx(dx), dy(dy)
    {
    }

    // The new step is multiplied on the left, so chained calls take effect in the order written.
    // After scale(2, 2) then translate(10, 0), x = 3 becomes 16; with the calls swapped it becomes
    // 26.
    CGraphicsTransform& translate(double x, double y)
    {
        return *this = CGraphicsTransform(1., 0., 0., 1., x, y) * *this;
    }
    CGraphicsTransform& translate(const CPoint& p) { return translate(p.x, p.y); }
    CGraphicsTransform& scale(double x, double y)
    {
        return *this = CGraphicsTransform(x, 0., 0., y, 0., 0.) * *this;
    }
    CGraphicsTransform& scale(const CPoint& p) { return scale(p.x, p.y); }
    // Angle in degrees, clockwise on screen.
    CGraphicsTransform& rotate(double angle)
    {
        const double a = angle * 3.14159265358979323846 / 180.;
        const double c = std::cos(a);
        const double s = std::sin(a);
        // With y growing downwards, these signs turn (1,0) into (0,1) at 90 degrees.
        return *this = CGraphicsTransform(c, -s, s, c, 0., 0.) * *this;
    }

    // Exact comparison: a full rotate(360) leaves a tiny sine remainder and does not count as the
    // identity.
    bool isInvariant() const { return *this == CGraphicsTransform(); }

    void transform(CCoord& x, CCoord& y) const
    {
        // Both results are computed before either is stored, because ny still needs the old x.
        const double nx = x * m11 + y * m12 + dx;
        const double ny = x * m21 + y * m22 + dy;
        x = nx;
        y = ny;
    }
    CPoint& transform(CPoint& p) const
    {
        transform(p.x, p.y);
        return p;
    }
    // Transforms the corners and keeps the bounding box.
    CRect& transform(CRect& r) const
    {
        // All four corners are needed since rotation can make any of them the extreme one. Turned
        // by 90 degrees, (0,0,10,20) becomes about left -20, top 0, right 0, bottom 10.
        CPoint a(r.left, r.top), b(r.right, r.top), c(r.left, r.bottom), d(r.right, r.bottom);
        transform(a);
        transform(b);
        transform(c);
        transform(d);
        r.left = std::fmin(std::fmin(a.x, b.x), std::fmin(c.x, d.x));
        r.right = std::fmax(std::fmax(a.x, b.x), std::fmax(c.x, d.x));
        r.top = std::fmin(std::fmin(a.y, b.y), std::fmin(c.y, d.y));
        r.bottom = std::fmax(std::fmax(a.y, b.y), std::fmax(c.y, d.y));
        return r;
    }
    // Chosen for const points and temporaries; a modifiable CPoint picks the overload above and is
    // changed in place.
    CPoint transform(const CPoint& p) const
    {
        CPoint r(p);
        return transform(r);
    }

    CGraphicsTransform inverse() const
    {
        const double det = m11 * m22 - m12 * m21;
        // A transform that flattens the plane, such as scale(0, 1), cannot be undone; the identity
        // is returned instead.
        if (det == 0.)
            return CGraphicsTransform();
        const double i11 = m22 / det;
        const double i12 = -m12 / det;
        const double i21 = -m21 / det;
        const double i22 = m11 / det;
        // The offset is undone through the inverted matrix. For x' = 2x + 10 this gives 0.5 and
        // -5, so 16 goes back to 3.
        return CGraphicsTransform(i11, i12, i21, i22, -(i11 * dx + i12 * dy),
                                  -(i21 * dx + i22 * dy));
    }

    // a * b applies b first, then a.
    CGraphicsTransform operator*(const CGraphicsTransform& b) const
    {
        // b's offset passes through this matrix before this offset is added, as b is applied
        // first.
        return CGraphicsTransform(m11 * b.m11 + m12 * b.m21, m11 * b.m12 + m12 * b.m22,
                                  m21 * b.m11 + m22 * b.m21, m21 * b.m12 + m22 * b.m22,
                                  m11 * b.dx + m12 * b.dy + dx, m21 * b.dx + m22 * b.dy + dy);
    }
    bool operator==(const CGraphicsTransform& o) const
    {
        return m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22 && dx == o.dx &&
               dy == o.dy;
    }
    bool operator!=(const CGraphicsTransform& o) const { return !(*this == o); }
};

} // namespace VSTGUI
