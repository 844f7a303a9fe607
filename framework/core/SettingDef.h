// A setting the processor needs that the host is not offered as a parameter: its row, and the
// rules by which its integer value travels normalized in edit messages and the stored state. The
// row also carries what the editor's choice buttons and a command line show of it, so that a
// new setting is one row.
#pragma once

#include "framework/core/MidiIds.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mfk
{

// What a setting's values are, beyond its range.
enum class SettingKind : uint8_t
{
    Number,
    Choice,     // one SettingChoice per value, from minValue up
    Controller, // a MIDI controller number; 120..127 are channel mode messages and never match;
                // a range from -1 has -1 for "none of its own"
};

// One value of a choice: the name the editor shows and the word a command line takes.
struct SettingChoice
{
    const char* name;
    const char* word;
};

// Values a choice may have. Held in the row itself, so that a table is checked at compile time
// without comparing addresses of other objects.
constexpr size_t kMaxChoices = 4;

struct SettingDef
{
    uint32_t id;       // beside the parameter ids: below the hidden MIDI parameters
    const char* title; // UTF-8
    int32_t minValue;
    int32_t maxValue;
    int32_t defaultValue;
    SettingKind kind = SettingKind::Number;
    // A Choice's values from minValue up, maxValue - minValue + 1 of them.
    std::array<SettingChoice, kMaxChoices> choices = {};
    const char* option = nullptr; // the command line's word: "--" + option
    const char* help = nullptr;   // one line for a command line's usage text
};

// Settings a product may have: a store keeps one pending bit each.
constexpr size_t kMaxSettings = 32;

// The first controller number of the channel mode messages (All Sound Off and on).
constexpr int32_t kFirstChannelModeController = 120;

constexpr bool isChannelModeController(int32_t cc)
{
    return cc >= kFirstChannelModeController && cc <= 127;
}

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

// The choice of a Choice row's plain value, or null (another kind, or a value off the range).
constexpr const SettingChoice* settingChoice(const SettingDef& def, int32_t plain)
{
    if (def.kind != SettingKind::Choice || plain < def.minValue || plain > def.maxValue ||
        plain - def.minValue >= static_cast<int32_t>(kMaxChoices))
        return nullptr;
    return &def.choices[plain - def.minValue];
}

// A value a user may pick: in the range, and no channel mode message for a controller.
constexpr bool isSettingValueUsable(const SettingDef& def, int32_t plain)
{
    return plain >= def.minValue && plain <= def.maxValue &&
           !(def.kind == SettingKind::Controller && isChannelModeController(plain));
}

constexpr bool isSettingValid(const SettingDef& def)
{
    if (!(def.id < kCatchParamBase && def.title && def.title[0] != 0 &&
          def.maxValue > def.minValue && def.defaultValue >= def.minValue &&
          def.defaultValue <= def.maxValue))
        return false;
    if (def.kind == SettingKind::Choice)
    {
        if (def.maxValue - def.minValue >= static_cast<int32_t>(kMaxChoices))
            return false;
        for (int32_t v = def.minValue; v <= def.maxValue; ++v)
        {
            const SettingChoice& c = def.choices[v - def.minValue];
            if (!c.name || c.name[0] == 0 || !c.word || c.word[0] == 0)
                return false;
        }
    }
    return def.kind != SettingKind::Controller || (def.minValue >= -1 && def.maxValue <= 127);
}

// A whole table as the processor and the controller take it: every row valid, no id twice, no
// more rows than a store holds. For a static_assert on a product's table (an array of rows).
template <class Rows> constexpr bool isSettingTableValid(const Rows& rows, size_t count)
{
    if (count > kMaxSettings)
        return false;
    for (size_t r = 0; r < count; ++r)
    {
        if (!isSettingValid(rows[r]))
            return false;
        for (size_t q = 0; q < r; ++q)
            if (rows[q].id == rows[r].id)
                return false;
    }
    return true;
}

} // namespace mfk
