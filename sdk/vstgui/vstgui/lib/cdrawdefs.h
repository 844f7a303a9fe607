// Draw modes, draw styles and text alignment.
#pragma once

#include "vstguibase.h"

#include <cstdint>

namespace VSTGUI
{

enum CDrawModeFlags : uint32_t
{
    kAliasing = 0,
    kAntiAliasing = 1,
    // Coordinates are used as given instead of being snapped to whole pixels.
    kNonIntegralMode = 0xF0000000
};

struct CDrawMode
{
public:
    // The constructor is implicit so that a combination of flags, which is a plain integer, can be
    // passed where a CDrawMode is expected.
    constexpr CDrawMode(uint32_t mode = kAliasing) : mode(mode) {}
    constexpr CDrawMode(const CDrawMode&) = default;
    CDrawMode& operator=(const CDrawMode&) = default;

    // Clears the top four bits: kAntiAliasing | kNonIntegralMode is 0xF0000001 and gives 1.
    constexpr uint32_t modeIgnoringIntegralMode() const { return mode & ~kNonIntegralMode; }
    // One set bit among the top four is enough to turn snapping off.
    constexpr bool integralMode() const { return (mode & kNonIntegralMode) == 0; }
    // This compares the whole remaining value, so a mode of 3 does not count as anti-aliased.
    constexpr bool antiAliasing() const { return modeIgnoringIntegralMode() == kAntiAliasing; }
    constexpr uint32_t operator()() const { return mode; }
    constexpr bool operator==(const CDrawMode& m) const { return mode == m.mode; }
    constexpr bool operator!=(const CDrawMode& m) const { return mode != m.mode; }

private:
    uint32_t mode;
};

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

} // namespace VSTGUI
