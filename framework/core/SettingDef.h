// A setting the processor needs that the host is not offered as a parameter: its row, and the
// rules by which its integer value travels normalized in edit messages and the stored state.
#pragma once

#include "framework/core/MidiIds.h"

#include <cstdint>

namespace mfk
{

struct SettingDef
{
    uint32_t id;       // beside the parameter ids: below the hidden MIDI parameters
    const char* title; // UTF-8
    int32_t minValue;
    int32_t maxValue;
    int32_t defaultValue;
};

constexpr int32_t settingSteps(const SettingDef& def)
{
    return def.maxValue - def.minValue;
}

constexpr int32_t clampSetting(const SettingDef& def, int32_t plain)
{
    return plain < def.minValue ? def.minValue : (plain > def.maxValue ? def.maxValue : plain);
}

// (plain - min) / steps, with plain held to the range first.
constexpr double settingNormalized(const SettingDef& def, int32_t plain)
{
    const int32_t steps = settingSteps(def);
    return steps > 0 ? static_cast<double>(clampSetting(def, plain) - def.minValue) / steps : 0.0;
}

// min + round(normalized * steps), normalized held to [0, 1]; a NaN reads as 0.
constexpr int32_t settingPlain(const SettingDef& def, double normalized)
{
    const double t = normalized > 1.0 ? 1.0 : (normalized >= 0.0 ? normalized : 0.0);
    return def.minValue + static_cast<int32_t>(t * settingSteps(def) + 0.5);
}

constexpr bool isSettingValid(const SettingDef& def)
{
    return def.id < kCatchParamBase && def.title && def.title[0] != 0 &&
           def.maxValue > def.minValue && def.defaultValue >= def.minValue &&
           def.defaultValue <= def.maxValue;
}

} // namespace mfk
