// make-demo: writes the project's demo MIDI file, a slow modulation-wheel sweep up and back down
// over four chords, so the renderer has something to play on a fresh checkout.
#include "MidiSong.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using vxm::barvox::render::MidiMessage;

namespace
{

constexpr int kPpq = 480;
constexpr int kBar = 4 * kPpq;
constexpr int kSweepBars = 4; // up, then the same back down
constexpr int kWheelStep = kPpq / 8;
constexpr int kVelocity = 90;

// C major, F major, G major, C major; two bars each.
constexpr int kChords[4][4] = {
    {48, 60, 64, 67}, {53, 57, 60, 65}, {55, 59, 62, 67}, {48, 60, 64, 67}};

std::vector<MidiMessage> demo()
{
    std::vector<MidiMessage> m;
    m.push_back({0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0}});       // 100 beats per minute
    m.push_back({0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}}); // 4/4

    const int sweep = kSweepBars * kBar;
    int last = -1;
    for (int t = 0; t <= 2 * sweep; t += kWheelStep)
    {
        const double x = t <= sweep ? double(t) / sweep : double(2 * sweep - t) / sweep;
        const int value = static_cast<int>(std::lround(127.0 * x));
        if (value != last)
            m.push_back({t, {0xB0, 0x01, static_cast<uint8_t>(value)}});
        last = value;
    }

    const int chordLength = 2 * kBar;
    for (int c = 0; c < 4; ++c)
    {
        for (int note : kChords[c])
            m.push_back({c * chordLength, {0x90, static_cast<uint8_t>(note), kVelocity}});
        for (int note : kChords[c])
            m.push_back({(c + 1) * chordLength - kPpq / 4, {0x80, static_cast<uint8_t>(note), 0}});
    }
    std::stable_sort(m.begin(), m.end(),
                     [](const MidiMessage& a, const MidiMessage& b) { return a.pulse < b.pulse; });
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make-demo OUTPUT.mid\n");
        return 2;
    }
    std::string error;
    if (!vxm::barvox::render::writeMidiSong(argv[1], kPpq, demo(), 2 * kSweepBars * kBar + kPpq,
                                            error))
    {
        std::fprintf(stderr, "make-demo: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
