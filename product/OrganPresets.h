// Organ presets: everything an organ needs to read the drawbars as sent (first controller, value
// direction and range starts), set as one edit group by the editor and the command-line renderer.
#pragma once

#include <array>
#include <cstdint>

namespace vxm::barvox
{

struct OrganPreset
{
    const char* name;
    int32_t firstCc;       // "First drawbar CC"
    int32_t drawbarValues; // "Drawbar values": kDrawbarValuesNormal or kDrawbarValuesInverted
    std::array<int32_t, 8> starts; // "Range start 1" .. "Range start 8"
};

// The free organ's default upper manual: CC 70..78 on channel 1, 0 = fully out, read as
// position rint((127 - v) * 8 / 127); these starts put every sent value on its position.
inline constexpr std::array<OrganPreset, 1> kOrganPresets = {{
    {"setBfree", 70, 1, {8, 24, 40, 56, 72, 88, 104, 120}},
}};

} // namespace vxm::barvox
