// The product's settings outside the host parameters: the morph controller and how the morph and
// the drawbar values behave. Stored in the processor state only when away from their defaults.
// Each row carries its value names and its command-line word, which the editor's choice
// buttons, the render tool's options and its usage text take from here.
#pragma once

#include "framework/core/SettingDef.h"
#include "product/BarvoxParams.h"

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

namespace detail
{
using Choices = std::array<mfk::SettingChoice, mfk::kMaxChoices>;
constexpr auto Number = mfk::SettingKind::Number;
constexpr auto Choice = mfk::SettingKind::Choice;
constexpr auto Controller = mfk::SettingKind::Controller;
} // namespace detail

inline constexpr std::array<mfk::SettingDef, 5> kSettings = {{
    {kSettingMorphCc,
     "Morph CC",
     0,
     127,
     1,
     detail::Controller,
     {},
     "morph-cc",
     "the controller that morphs, 1 the wheel; never 120..127, the channel mode messages"},
    {kSettingMorphChannel,
     "Morph channel",
     1,
     16,
     1,
     detail::Number,
     {},
     "morph-channel",
     "the morph controller's MIDI channel"},
    {kSettingMorphMode, "Morph mode", 0, 1, kMorphCrossfade, detail::Choice,
     detail::Choices{{{"Crossfade", "crossfade"}, {"Switch", "switch"}}}, "morph-mode",
     "a crossfade, or switch: manual A below 64, B from 64"},
    {kSettingSendEdits, "Send edits at once", 0, 1, 0, detail::Choice,
     detail::Choices{{{"Off", "off"}, {"On", "on"}}}, "send-edits",
     "the registration goes out at the start and with each edit, not with the next morph "
     "message"},
    {kSettingDrawbarValues, "Drawbar values", 0, 1, kDrawbarValuesNormal, detail::Choice,
     detail::Choices{{{"0 = in", "normal"}, {"127 = in", "inverted"}}}, "drawbar-values",
     "normal (0 = in), or inverted (127 = in) for organs that read 0 as fully out"},
}};

static_assert(mfk::isSettingTableValid(kSettings, kSettings.size()),
              "every row valid, no id twice, no more rows than a store holds");

// The row of a setting id, or null.
constexpr const mfk::SettingDef* findSettingRow(uint32_t id)
{
    for (const mfk::SettingDef& s : kSettings)
        if (s.id == id)
            return &s;
    return nullptr;
}

constexpr bool settingIdsAreNoParameterIds()
{
    for (const mfk::SettingDef& s : kSettings)
        if (findParam(s.id))
            return false;
    return true;
}
static_assert(settingIdsAreNoParameterIds(), "a setting id beside the parameter ids");

} // namespace vxm::barvox
