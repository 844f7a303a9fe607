// The LV2 plug-in's ports in index order, with the symbols hosts store in their sessions: never
// renumber, rename or remove one once released, only append.
#pragma once

#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"

#include <array>
#include <cstdint>

namespace vxm::barvox::lv2
{

enum class PortRole : uint8_t
{
    MidiIn,  // atom sequence: MIDI, and the editor's messages
    MidiOut, // atom sequence: MIDI only, for the next plug-in
    Notify,  // atom sequence: answers to the editor
    Param,   // control in: a kParams row, plain value
    Setting, // control in: a kSettings row, plain value
    Output,  // control out: a kParams output row, plain value
};

struct PortRow
{
    const char* symbol;
    PortRole role;
    uint32_t id; // the parameter or setting id; 0 for the atom ports
};

inline constexpr std::array<PortRow, 57> kPorts = {{
    {"midi_in", PortRole::MidiIn, 0},
    {"midi_out", PortRole::MidiOut, 0},
    {"notify", PortRole::Notify, 0},
    {"a_16", PortRole::Param, kParamDrawbarA + 0},
    {"a_5_13", PortRole::Param, kParamDrawbarA + 1},
    {"a_8", PortRole::Param, kParamDrawbarA + 2},
    {"a_4", PortRole::Param, kParamDrawbarA + 3},
    {"a_2_23", PortRole::Param, kParamDrawbarA + 4},
    {"a_2", PortRole::Param, kParamDrawbarA + 5},
    {"a_1_35", PortRole::Param, kParamDrawbarA + 6},
    {"a_1_13", PortRole::Param, kParamDrawbarA + 7},
    {"a_1", PortRole::Param, kParamDrawbarA + 8},
    {"b_16", PortRole::Param, kParamDrawbarB + 0},
    {"b_5_13", PortRole::Param, kParamDrawbarB + 1},
    {"b_8", PortRole::Param, kParamDrawbarB + 2},
    {"b_4", PortRole::Param, kParamDrawbarB + 3},
    {"b_2_23", PortRole::Param, kParamDrawbarB + 4},
    {"b_2", PortRole::Param, kParamDrawbarB + 5},
    {"b_1_35", PortRole::Param, kParamDrawbarB + 6},
    {"b_1_13", PortRole::Param, kParamDrawbarB + 7},
    {"b_1", PortRole::Param, kParamDrawbarB + 8},
    {"first_cc", PortRole::Param, kParamFirstCc},
    {"range_1", PortRole::Param, kParamRangeStart + 0},
    {"range_2", PortRole::Param, kParamRangeStart + 1},
    {"range_3", PortRole::Param, kParamRangeStart + 2},
    {"range_4", PortRole::Param, kParamRangeStart + 3},
    {"range_5", PortRole::Param, kParamRangeStart + 4},
    {"range_6", PortRole::Param, kParamRangeStart + 5},
    {"range_7", PortRole::Param, kParamRangeStart + 6},
    {"range_8", PortRole::Param, kParamRangeStart + 7},
    {"morph_cc", PortRole::Setting, kSettingMorphCc},
    {"morph_channel", PortRole::Setting, kSettingMorphChannel},
    {"morph_mode", PortRole::Setting, kSettingMorphMode},
    {"send_edits", PortRole::Setting, kSettingSendEdits},
    {"drawbar_values", PortRole::Setting, kSettingDrawbarValues},
    {"organ_channel", PortRole::Setting, kSettingOrganChannel},
    {"input_cc_16", PortRole::Setting, kSettingInputCc + 0},
    {"input_cc_5_13", PortRole::Setting, kSettingInputCc + 1},
    {"input_cc_8", PortRole::Setting, kSettingInputCc + 2},
    {"input_cc_4", PortRole::Setting, kSettingInputCc + 3},
    {"input_cc_2_23", PortRole::Setting, kSettingInputCc + 4},
    {"input_cc_2", PortRole::Setting, kSettingInputCc + 5},
    {"input_cc_1_35", PortRole::Setting, kSettingInputCc + 6},
    {"input_cc_1_13", PortRole::Setting, kSettingInputCc + 7},
    {"input_cc_1", PortRole::Setting, kSettingInputCc + 8},
    {"input_channel", PortRole::Setting, kSettingInputChannel},
    {"input_values", PortRole::Setting, kSettingInputValues},
    {"caught", PortRole::Setting, kSettingCaught},
    {"in_16", PortRole::Output, kParamIn + 0},
    {"in_5_13", PortRole::Output, kParamIn + 1},
    {"in_8", PortRole::Output, kParamIn + 2},
    {"in_4", PortRole::Output, kParamIn + 3},
    {"in_2_23", PortRole::Output, kParamIn + 4},
    {"in_2", PortRole::Output, kParamIn + 5},
    {"in_1_35", PortRole::Output, kParamIn + 6},
    {"in_1_13", PortRole::Output, kParamIn + 7},
    {"in_1", PortRole::Output, kParamIn + 8},
}};

constexpr uint32_t kMidiInPort = 0;
constexpr uint32_t kMidiOutPort = 1;
constexpr uint32_t kNotifyPort = 2;
static_assert(kPorts[kMidiInPort].role == PortRole::MidiIn &&
              kPorts[kMidiOutPort].role == PortRole::MidiOut &&
              kPorts[kNotifyPort].role == PortRole::Notify);

// The port of a parameter or setting id, or -1.
constexpr int32_t portOf(uint32_t id)
{
    for (size_t p = 0; p < kPorts.size(); ++p)
        if (kPorts[p].id == id && kPorts[p].role >= PortRole::Param)
            return static_cast<int32_t>(p);
    return -1;
}

namespace detail
{
constexpr bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Every parameter and setting has exactly one port of the fitting role, and no symbol is there
// twice.
constexpr bool portsCoverTables()
{
    for (const mfk::ParamDef& def : kParams)
    {
        const int32_t p = portOf(def.id);
        const PortRole want =
            def.access == mfk::ParamAccess::Output ? PortRole::Output : PortRole::Param;
        if (p < 0 || kPorts[static_cast<size_t>(p)].role != want)
            return false;
    }
    for (const mfk::SettingDef& def : kSettings)
    {
        const int32_t p = portOf(def.id);
        if (p < 0 || kPorts[static_cast<size_t>(p)].role != PortRole::Setting)
            return false;
    }
    size_t controls = 0;
    for (size_t p = 0; p < kPorts.size(); ++p)
    {
        controls += kPorts[p].role >= PortRole::Param ? 1 : 0;
        for (size_t q = 0; q < p; ++q)
            if (sameText(kPorts[p].symbol, kPorts[q].symbol))
                return false;
    }
    return controls == kParams.size() + kSettings.size();
}
} // namespace detail

static_assert(detail::portsCoverTables(), "one port per parameter and setting, symbols unique");

} // namespace vxm::barvox::lv2
