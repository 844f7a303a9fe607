// The four CC presets: range starts of the nine drawbar positions for known organ instruments,
// read by the editor's preset buttons and by the command-line renderer.
#pragma once

#include <array>
#include <cstdint>

namespace vxm::barvox
{

struct CcPreset
{
    const char* name;
    std::array<int32_t, 8> starts; // "Range start 1" .. "Range start 8"
};

// In button order.
inline constexpr std::array<CcPreset, 4> kCcPresets = {{
    {"B-3 X", {15, 29, 43, 57, 71, 85, 99, 113}},
    {"VB3-II", {1, 16, 32, 48, 64, 80, 96, 112}},
    {"Blue 3", {8, 24, 40, 56, 72, 88, 104, 120}},
    {"B-3 V", {15, 29, 43, 57, 71, 85, 99, 113}},
}};

} // namespace vxm::barvox
