// Text form of rendered events for --dump: one line per event, in time order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxm::barvox::render
{

// Room for the longest dump line and its line feed.
constexpr size_t kDumpLineBytes = 128;

// "tick      0    0.000000 s  ch  1  control-change 22 127" and a line feed, written into line
// ("note-on 60 100", "pitch-bend 8192", ..., the MIDI channel counted from 1); the number of
// characters written.
size_t dumpLine(char (&line)[kDumpLineBytes], int64_t pulse, double seconds, const uint8_t* bytes,
                size_t size);

} // namespace vxm::barvox::render
