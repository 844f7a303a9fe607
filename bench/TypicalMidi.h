// The benchmarks' typical load (16 wheel swings and 8 notes, on and off) as the MIDI a face
// takes in, spread over a block as the process benchmark spreads it over 512 frames.
#pragma once

#include <cstdint>
#include <vector>

namespace bench
{

struct MidiMessage
{
    int32_t frame;
    uint8_t bytes[3];
};

// In time order; at one frame the wheel comes before the note.
inline std::vector<MidiMessage> typicalMidi(int32_t frames)
{
    std::vector<MidiMessage> m;
    const int32_t step = frames / 16;
    for (int32_t i = 0; i < 16; ++i)
    {
        m.push_back({i * step, {0xB0, 1, static_cast<uint8_t>(i % 2 ? 127 : 0)}});
        const auto pitch = static_cast<uint8_t>(60 + i / 2);
        if (i % 2 == 0)
            m.push_back({i * step, {0x90, pitch, 102}});
        else // 40 frames after the note-on in 512, as the process benchmark has it
            m.push_back({i * step + frames / 64, {0x80, pitch, 0}});
    }
    return m;
}

} // namespace bench
