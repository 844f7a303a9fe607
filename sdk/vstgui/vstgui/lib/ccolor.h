// A colour of red, green, blue and alpha bytes.
#pragma once

#include <cstdint>

namespace VSTGUI
{

struct CColor
{
    constexpr CColor(uint8_t red = 255, uint8_t green = 255, uint8_t blue = 255,
                     uint8_t alpha = 255) noexcept
        : red(red), green(green), blue(blue), alpha(alpha)
    {
    }

    constexpr bool operator==(const CColor& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }

    template <typename T> constexpr T getNormRed() const
    {
        return static_cast<T>(red) / static_cast<T>(255);
    }
    template <typename T> constexpr T getNormGreen() const
    {
        return static_cast<T>(green) / static_cast<T>(255);
    }
    template <typename T> constexpr T getNormBlue() const
    {
        return static_cast<T>(blue) / static_cast<T>(255);
    }
    template <typename T> constexpr T getNormAlpha() const
    {
        return static_cast<T>(alpha) / static_cast<T>(255);
    }
    void setNormRed(double v) { red = normToByte(v); }
    void setNormGreen(double v) { green = normToByte(v); }
    void setNormBlue(double v) { blue = normToByte(v); }
    void setNormAlpha(double v) { alpha = normToByte(v); }

    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

private:
    static constexpr uint8_t normToByte(double v)
    {
        return v <= 0. ? 0 : v >= 1. ? 255 : static_cast<uint8_t>(v * 255. + 0.5);
    }
};

inline constexpr CColor kTransparentCColor(255, 255, 255, 0);
inline constexpr CColor kBlackCColor(0, 0, 0, 255);
inline constexpr CColor kWhiteCColor(255, 255, 255, 255);
inline constexpr CColor kGreyCColor(127, 127, 127, 255);
inline constexpr CColor kRedCColor(255, 0, 0, 255);
inline constexpr CColor kGreenCColor(0, 255, 0, 255);
inline constexpr CColor kBlueCColor(0, 0, 255, 255);
inline constexpr CColor kYellowCColor(255, 255, 0, 255);

} // namespace VSTGUI
