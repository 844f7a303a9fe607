// Identifiers of the hidden MIDI parameters and the row of the CC map message between
// controller and processor.
#pragma once

#include <cstdint>

namespace mfk
{

constexpr uint32_t kCatchParamBase = 0x10000;
constexpr uint32_t kCatchParamEnd = 0x10080; // one past the last catch id
constexpr uint32_t kThruParamBase = 0x20000;
constexpr uint32_t kThruParamEnd = 0x20820; // one past the last thru id
constexpr int kCatchSlots = 8;
constexpr int kMidiChannels = 16;
constexpr int kThruNumbers = 130; // CC 0..127, channel pressure, pitch bend
constexpr uint16_t kThruChannelPressure = 128;
constexpr uint16_t kThruPitchBend = 129;

constexpr const char* kCcMapMessageId = "mfk.cc.map";
constexpr const char* kCcMapRowsAttr = "rows";
constexpr int kMaxCcMapRows = 128;

constexpr bool isCatchParam(uint32_t id)
{
    return id >= kCatchParamBase && id < kCatchParamEnd;
}
constexpr bool isThruParam(uint32_t id)
{
    return id >= kThruParamBase && id < kThruParamEnd;
}
constexpr bool isReservedParam(uint32_t id)
{
    return isCatchParam(id) || isThruParam(id);
}
constexpr uint32_t thruParamId(uint32_t number, uint32_t channel)
{
    return kThruParamBase + number * 16 + channel;
}
constexpr uint32_t catchParamId(uint32_t slot, uint32_t channel)
{
    return kCatchParamBase + slot * 16 + channel;
}
constexpr uint8_t paramChannel(uint32_t id)
{
    return static_cast<uint8_t>(id & 0xF);
}
// Slot of a catch id, or controller number of a thru id.
constexpr uint16_t paramNumber(uint32_t id)
{
    return static_cast<uint16_t>((id & 0xFFFF) >> 4);
}

// One row of the CC map: 8 bytes, little-endian on the wire.
struct CcMapRow
{
    uint32_t id;
    uint8_t channel;
    uint8_t reserved;
    uint16_t controller;
};
static_assert(sizeof(CcMapRow) == 8, "CcMapRow is sent as raw bytes");

} // namespace mfk
