#include "framework/core/ParamDef.h"

#include <cmath>

namespace mfk
{
namespace
{

// Comparisons are written so that NaN passes through unchanged: callers test for it.
double clampNan(double v, double lo, double hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

} // namespace

int32_t stepCount(const ParamDef& def) noexcept
{
    switch (def.kind)
    {
    case ParamKind::Stepped:
    {
        const double range = def.maxValue - def.minValue;
        if (range > 0 && def.step > 0)
            return static_cast<int32_t>(std::trunc(range / def.step + 0.5));
        return 0;
    }
    case ParamKind::Toggle:
        return 1;
    case ParamKind::CcNumber:
        return 127;
    default:
        return 0;
    }
}

double normalizedFromPlain(const ParamDef& def, double v) noexcept
{
    switch (def.kind)
    {
    case ParamKind::Toggle:
        return v >= 0.5 ? 1.0 : 0.0;
    case ParamKind::CcNumber:
        return std::trunc(clampNan(v, 0, 127) + 0.5) / 127.0;
    default:
        break;
    }
    const double range = def.maxValue - def.minValue;
    if (!(range > 0))
        return 0;
    const double t = clampNan((v - def.minValue) / range, 0, 1);
    const int32_t n = def.kind == ParamKind::Stepped ? stepCount(def) : 0;
    return n > 0 ? std::trunc(n * t + 0.5) / n : t;
}

int32_t plainFromNormalized(const ParamDef& def, double x) noexcept
{
    // A NaN position reads as the minimum, like any value below 0.
    const double tt = !(x >= 0) ? 0 : (x < 1 ? x : 1);
    switch (def.kind)
    {
    case ParamKind::Continuous:
        return static_cast<int32_t>(std::trunc(def.minValue + (def.maxValue - def.minValue) * tt));
    case ParamKind::Stepped:
    {
        const int32_t n = stepCount(def);
        if (n <= 0)
            return static_cast<int32_t>(std::trunc(def.minValue));
        const double v = std::trunc(n * tt + 0.5) * def.step + def.minValue;
        return static_cast<int32_t>(std::trunc(v < def.maxValue ? v : def.maxValue));
    }
    case ParamKind::Toggle:
        return tt >= 0.5 ? 1 : 0;
    case ParamKind::CcNumber:
        return static_cast<int32_t>(std::trunc(tt * 127 + 0.5));
    default:
        return static_cast<int32_t>(std::trunc(def.minValue));
    }
}

bool isRowValid(const ParamDef& def) noexcept
{
    if (static_cast<uint8_t>(def.access) > 2)
        return false;
    if (def.kind == ParamKind::CcNumber && def.access == ParamAccess::Output)
        return false;
    if (!def.name || def.nameLength < 1 || def.nameLength > 127 || def.name[def.nameLength] != 0)
        return false;
    if (!def.units || def.units[def.unitsLength] != 0)
        return false;
    const bool inRange = def.maxValue > def.minValue && def.minValue <= def.defaultValue &&
                         def.defaultValue <= def.maxValue;
    switch (def.kind)
    {
    case ParamKind::Continuous:
        return inRange;
    case ParamKind::Stepped:
        return def.step > 0 && inRange;
    case ParamKind::Toggle:
        return def.defaultValue == 0.0 || def.defaultValue == 1.0;
    case ParamKind::CcNumber:
        return def.catchSlot < 8 && def.defaultValue >= 0 && def.defaultValue <= 127;
    default:
        return false;
    }
}

} // namespace mfk
