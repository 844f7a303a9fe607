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
// For a hardware drawbar controller and a second manual of the organ.
constexpr uint32_t kSettingOrganChannel = 145; // the drawbars' MIDI channel 1..16, default 1
constexpr uint32_t kSettingInputCc = 146;      // + drawbar index: the controller caught, -1 organ's
constexpr uint32_t kSettingInputChannel = 155; // 1..16, 0 (default): the organ channel
constexpr uint32_t kSettingInputValues = 156;  // kInputValues...
constexpr uint32_t kSettingCaught = 157;       // kCaughtShow or kCaughtPlay

constexpr int32_t kMorphCrossfade = 0;
constexpr int32_t kMorphSwitch = 1;
constexpr int32_t kDrawbarValuesNormal = 0;   // the value sent rises with the position
constexpr int32_t kDrawbarValuesInverted = 1; // 127 minus that: organs that read 0 as fully out
constexpr int32_t kInputCcOrgans = -1;        // an input controller that is the organ's own
constexpr int32_t kInputValuesAsOrgan = 0;    // the caught values read as "Drawbar values" says
constexpr int32_t kInputValuesNormal = 1;
constexpr int32_t kInputValuesInverted = 2;
constexpr int32_t kCaughtShow = 0; // caught drawbars are shown and copied on request
constexpr int32_t kCaughtPlay = 1; // ... and also go to the organ at once

namespace detail
{
using Choices = std::array<mfk::SettingChoice, mfk::kMaxChoices>;
constexpr auto Number = mfk::SettingKind::Number;
constexpr auto Choice = mfk::SettingKind::Choice;
constexpr auto Controller = mfk::SettingKind::Controller;

constexpr mfk::SettingDef inputCc(int i, const char* title)
{
    return {kSettingInputCc + static_cast<uint32_t>(i),
            title,
            kInputCcOrgans,
            127,
            kInputCcOrgans,
            Controller,
            {},
            "input-ccs",
            "the nine controllers a hardware drawbar controller sends, 16' first; -1 the organ's "
            "own"};
}
} // namespace detail

inline constexpr std::array<mfk::SettingDef, 18> kSettings = {{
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
    {kSettingOrganChannel,
     "Organ channel",
     1,
     16,
     1,
     detail::Number,
     {},
     "organ-channel",
     "the MIDI channel of the drawbar controllers sent and caught (setBfree: 1 the upper manual, "
     "2 the lower, 3 the pedals)"},
    detail::inputCc(0, "Input CC 16'"),
    detail::inputCc(1, "Input CC 5 1/3'"),
    detail::inputCc(2, "Input CC 8'"),
    detail::inputCc(3, "Input CC 4'"),
    detail::inputCc(4, "Input CC 2 2/3'"),
    detail::inputCc(5, "Input CC 2'"),
    detail::inputCc(6, "Input CC 1 3/5'"),
    detail::inputCc(7, "Input CC 1 1/3'"),
    detail::inputCc(8, "Input CC 1'"),
    {kSettingInputChannel,
     "Input channel",
     0,
     16,
     0,
     detail::Number,
     {},
     "input-channel",
     "the hardware drawbar controller's MIDI channel; 0 the organ channel"},
    {kSettingInputValues, "Input values", kInputValuesAsOrgan, kInputValuesInverted,
     kInputValuesAsOrgan, detail::Choice,
     detail::Choices{{{"As organ", "organ"}, {"0 = in", "normal"}, {"127 = in", "inverted"}}},
     "input-values",
     "the direction the hardware drawbar controller sends; organ: as \"Drawbar values\""},
    {kSettingCaught, "Caught drawbars", kCaughtShow, kCaughtPlay, kCaughtShow, detail::Choice,
     detail::Choices{{{"Show", "show"}, {"Play", "play"}}}, "caught",
     "show them; or play them on the organ at once as well, until the next morph message"},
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
