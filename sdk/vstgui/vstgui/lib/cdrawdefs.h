// Draw modes, draw styles, text alignment and line styles.
#pragma once

#include "vstguibase.h"

#include <cstdint>
#include <vector>

namespace VSTGUI
{

enum CDrawModeFlags : uint32_t
{
    kAliasing = 0,
    kAntiAliasing = 1,
    // Coordinates are used as given instead of being snapped to whole pixels.
    kNonIntegralMode = 0xF000000
};

class CDrawMode
{
public:
    constexpr CDrawMode(uint32_t mode = kAliasing) : mode(mode) {}
    constexpr CDrawMode(CDrawModeFlags flags) : mode(flags) {}
    constexpr CDrawMode(const CDrawMode&) = default;
    CDrawMode& operator=(const CDrawMode&) = default;

    constexpr uint32_t modeIgnoringIntegralMode() const { return mode & ~kNonIntegralMode; }
    constexpr bool integralMode() const { return (mode & kNonIntegralMode) == 0; }
    constexpr bool antiAliasing() const { return modeIgnoringIntegralMode() == kAntiAliasing; }
    constexpr uint32_t operator()() const { return mode; }
    constexpr bool operator==(const CDrawMode& m) const { return mode == m.mode; }
    constexpr bool operator!=(const CDrawMode& m) const { return mode != m.mode; }

private:
    uint32_t mode;
};

// Combining two flags with | keeps the CDrawModeFlags type, so kAntiAliasing | kNonIntegralMode
// passes straight to setDrawMode.
constexpr CDrawModeFlags operator|(CDrawModeFlags a, CDrawModeFlags b)
{
    return static_cast<CDrawModeFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}

enum CDrawStyle : uint32_t
{
    kDrawStroked = 0,
    kDrawFilled,
    kDrawFilledAndStroked
};

enum CHoriTxtAlign
{
    kLeftText = 0,
    kCenterText,
    kRightText
};

class CLineStyle
{
public:
    enum LineCap
    {
        kLineCapButt = 0,
        kLineCapRound,
        kLineCapSquare
    };
    enum LineJoin
    {
        kLineJoinMiter = 0,
        kLineJoinRound,
        kLineJoinBevel
    };
    using CoordVector = std::vector<CCoord>;

    CLineStyle(LineCap cap = kLineCapButt, LineJoin join = kLineJoinMiter, CCoord dashPhase = 0.,
               uint32_t dashCount = 0, const CCoord* dashLengths = nullptr);
    CLineStyle(LineCap cap, LineJoin join, CCoord dashPhase, const CoordVector& dashLengths);

    LineCap getLineCap() const { return cap; }
    LineJoin getLineJoin() const { return join; }
    CCoord getDashPhase() const { return dashPhase; }
    uint32_t getDashCount() const { return static_cast<uint32_t>(dashLengths.size()); }
    CoordVector& getDashLengths() { return dashLengths; }
    const CoordVector& getDashLengths() const { return dashLengths; }

    void setLineCap(LineCap newCap) { cap = newCap; }
    void setLineJoin(LineJoin newJoin) { join = newJoin; }
    void setDashPhase(CCoord phase) { dashPhase = phase; }

    bool operator==(const CLineStyle& o) const;
    bool operator!=(const CLineStyle& o) const { return !(*this == o); }

private:
    LineCap cap;
    LineJoin join;
    CCoord dashPhase;
    CoordVector dashLengths;
};

extern const CLineStyle kLineSolid;
extern const CLineStyle kLineOnOffDash;

} // namespace VSTGUI
