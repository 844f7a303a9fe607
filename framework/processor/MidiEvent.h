// The processor's compact MIDI event, shared by the input and the output queue.
#pragma once

#include <cstdint>

namespace mfk
{

// The MIDI status nibble minus 8.
enum class MidiKind : uint8_t
{
    NoteOff = 0,
    NoteOn = 1,
    PolyPressure = 2,
    ControlChange = 3,
    ProgramChange = 4,
    ChannelPressure = 5,
    PitchBend = 6,
};

struct MidiEvent
{
    int32_t sampleOffset;
    uint8_t channel;
    MidiKind kind;
    uint16_t data1;    // note, controller, program, pressure or 14-bit bend
    uint16_t data2;    // velocity, controller value or key pressure; 0 for one-value kinds
    uint16_t sequence; // index at which the event entered its queue
    uint8_t origin;    // 1: host list or product, 0: made from a parameter change
};

} // namespace mfk
