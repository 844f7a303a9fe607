// Writing a format-0 Standard MIDI File. Written here rather than through libsmf, whose event
// removal searches its arrays, so that freeing a large song took minutes; and whose tempo checks
// refused files the reader accepts.
#include "MidiSong.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace vxm::barvox::render
{

namespace
{

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putVariableLength(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    do
    {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

} // namespace

bool encodeMidiSong(int pulsesPerQuarter, const std::vector<MidiMessage>& messages,
                    int64_t endPulse, std::vector<uint8_t>& out, std::string& error)
{
    if (pulsesPerQuarter <= 0 || pulsesPerQuarter > 0x7FFF)
    {
        error = "a MIDI file cannot hold " + std::to_string(pulsesPerQuarter) +
                " pulses per quarter note";
        return false;
    }
    std::vector<uint8_t> track;
    track.reserve(messages.size() * 4 + 4);
    int64_t last = 0;
    for (const MidiMessage& m : messages)
    {
        if (m.pulse < last || m.pulse > INT_MAX || m.bytes.empty())
        {
            error = m.pulse < last ? "output events are out of time order"
                                   : "an output event lies outside the time a MIDI file can hold";
            return false;
        }
        putVariableLength(track, static_cast<uint32_t>(m.pulse - last));
        track.insert(track.end(), m.bytes.begin(), m.bytes.end());
        last = m.pulse;
    }
    const int64_t end = std::max(last, endPulse);
    if (end > INT_MAX)
    {
        error = "the output track ends later than a MIDI file can hold";
        return false;
    }
    putVariableLength(track, static_cast<uint32_t>(end - last));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    out.clear();
    out.reserve(22 + track.size());
    out.insert(out.end(), {'M', 'T', 'h', 'd'});
    putBigEndian(out, 6, 4);
    putBigEndian(out, 0, 2); // format 0
    putBigEndian(out, 1, 2); // one track
    putBigEndian(out, static_cast<uint32_t>(pulsesPerQuarter), 2);
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return true;
}

bool writeMidiSong(const std::string& path, int pulsesPerQuarter,
                   const std::vector<MidiMessage>& messages, int64_t endPulse, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!encodeMidiSong(pulsesPerQuarter, messages, endPulse, bytes, error))
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        error = path + ": cannot write the MIDI file";
    return ok;
}

} // namespace vxm::barvox::render
