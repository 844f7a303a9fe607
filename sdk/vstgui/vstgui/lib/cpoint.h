// A point in view coordinates.
#pragma once

#include "vstguibase.h"

#include <cmath>

namespace VSTGUI
{

struct CPoint
{
    constexpr CPoint(CCoord x = 0., CCoord y = 0.) noexcept : x(x), y(y) {}

    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CPoint& o) const { return !(*this == o); }
    constexpr CPoint operator+(const CPoint& o) const { return CPoint(x + o.x, y + o.y); }
    constexpr CPoint operator-(const CPoint& o) const { return CPoint(x - o.x, y - o.y); }
    constexpr CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(const CPoint& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    CPoint& operator-=(const CPoint& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    CPoint& operator()(CCoord nx, CCoord ny)
    {
        x = nx;
        y = ny;
        return *this;
    }
    CPoint& offset(CCoord dx, CCoord dy)
    {
        x += dx;
        y += dy;
        return *this;
    }
    CPoint& offset(const CPoint& p) { return *this += p; }
    CPoint& offsetInverse(const CPoint& p) { return *this -= p; }
    CPoint& makeIntegral()
    {
        x = std::round(x);
        y = std::round(y);
        return *this;
    }

    CCoord x;
    CCoord y;
};

} // namespace VSTGUI
