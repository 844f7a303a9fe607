// The product's settings outside the host parameters: the morph controller and how the morph and
// the drawbar values behave. Stored in the processor state only when away from their defaults.
#pragma once

#include "framework/core/SettingDef.h"

#include <array>
#include <cstdint>

namespace vxm::barvox
{

constexpr uint32_t kSettingMorphCc = 140;       // controller 0..127, default 1
constexpr uint32_t kSettingMorphChannel = 141;  // MIDI channel 1..16 (plain), default 1
constexpr uint32_t kSettingMorphMode = 142;     // 0 "Crossfade", 1 "Switch"; default 0
constexpr uint32_t kSettingSendEdits = 143;     // 0 off, 1 on; default 0
constexpr uint32_t kSettingDrawbarValues = 144; // 0 "0 = in", 1 "127 = in"; default 0

constexpr int32_t kMorphCrossfade = 0;
constexpr int32_t kMorphSwitch = 1;
constexpr int32_t kDrawbarValuesNormal = 0;   // the value sent rises with the position
constexpr int32_t kDrawbarValuesInverted = 1; // 127 minus that: organs that read 0 as fully out

inline constexpr std::array<mfk::SettingDef, 5> kSettings = {{
    {kSettingMorphCc, "Morph CC", 0, 127, 1},
    {kSettingMorphChannel, "Morph channel", 1, 16, 1},
    {kSettingMorphMode, "Morph mode", 0, 1, kMorphCrossfade},
    {kSettingSendEdits, "Send edits at once", 0, 1, 0},
    {kSettingDrawbarValues, "Drawbar values", 0, 1, kDrawbarValuesNormal},
}};

// The row of a setting id, or null.
constexpr const mfk::SettingDef* findSettingRow(uint32_t id)
{
    for (const mfk::SettingDef& s : kSettings)
        if (s.id == id)
            return &s;
    return nullptr;
}

// Names of the values of the two choices, by plain value.
inline constexpr std::array<const char*, 2> kMorphModeNames = {"Crossfade", "Switch"};
inline constexpr std::array<const char*, 2> kDrawbarValuesNames = {"0 = in", "127 = in"};

} // namespace vxm::barvox
