// Text form of rendered events for --dump: one line per event, in time order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxm::barvox::render
{

// "control-change 22 127", "note-on 60 100", ...; MIDI channel counted from 1 separately.
std::string describeMessage(const std::vector<uint8_t>& bytes);

// "tick      0  0.000000 s  ch  1  control-change 22 127"
std::string dumpLine(int64_t pulse, double seconds, const std::vector<uint8_t>& bytes);

} // namespace vxm::barvox::render
