// Writing a format-0 Standard MIDI File. Written here rather than through libsmf, whose event
// removal searches its arrays, so that freeing a large song took minutes; and whose tempo checks
// refused files the reader accepts. The track is written as its events come, never held whole.
#include "MidiSong.h"

#include <algorithm>
#include <cstdio>

namespace vxm::barvox::render
{

namespace
{

constexpr uint64_t kMaxChunkBytes = UINT32_MAX;
constexpr uint8_t kEndOfTrack[] = {0xFF, 0x2F, 0x00};

size_t putBigEndian(uint8_t* out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * (bytes - 1 - i)));
    return static_cast<size_t>(bytes);
}

size_t putVariableLength(uint8_t* out, uint32_t value)
{
    uint8_t groups[5];
    size_t n = 0;
    do
    {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(groups[n - 1 - i] | (i + 1 < n ? 0x80 : 0));
    return n;
}

size_t variableLengthSize(uint32_t value)
{
    size_t n = 1;
    while (value >>= 7)
        ++n;
    return n;
}

class VectorSink : public ByteSink
{
public:
    explicit VectorSink(std::vector<uint8_t>& out) : out(out) {}
    void write(const uint8_t* data, size_t size) override
    {
        out.insert(out.end(), data, data + size);
    }

private:
    std::vector<uint8_t>& out;
};

} // namespace

bool encodeMidiFile(int pulsesPerQuarter, const EventSequence& events, int64_t endPulse,
                    ByteSink& sink, std::string& error)
{
    if (pulsesPerQuarter <= 0 || pulsesPerQuarter > 0x7FFF)
    {
        error = "a MIDI file cannot hold " + std::to_string(pulsesPerQuarter) +
                " pulses per quarter note";
        return false;
    }
    // First the track's length, and whether every event fits.
    uint64_t length = 0;
    int64_t last = 0;
    bool fits = true;
    events(
        [&](int64_t pulse, const uint8_t*, size_t size)
        {
            if (!fits)
                return;
            if (pulse < last || pulse > kMaxPulse || size == 0)
            {
                error = pulse < last ? "output events are out of time order"
                                     : "an output event lies outside the time a MIDI file can hold";
                fits = false;
                return;
            }
            length += variableLengthSize(static_cast<uint32_t>(pulse - last)) + size;
            last = pulse;
        });
    if (!fits)
        return false;
    const int64_t end = std::max(last, endPulse);
    if (end > kMaxPulse)
    {
        error = "the output track ends later than a MIDI file can hold";
        return false;
    }
    length += variableLengthSize(static_cast<uint32_t>(end - last)) + sizeof kEndOfTrack;
    if (length > kMaxChunkBytes)
    {
        error = "the output track is longer than a MIDI file can hold";
        return false;
    }

    uint8_t head[22] = {'M', 'T', 'h', 'd'};
    size_t at = 4;
    at += putBigEndian(head + at, 6, 4);
    at += putBigEndian(head + at, 0, 2); // format 0
    at += putBigEndian(head + at, 1, 2); // one track
    at += putBigEndian(head + at, static_cast<uint32_t>(pulsesPerQuarter), 2);
    std::copy_n("MTrk", 4, head + at);
    at += 4;
    at += putBigEndian(head + at, static_cast<uint32_t>(length), 4);
    sink.write(head, at);

    last = 0;
    events(
        [&](int64_t pulse, const uint8_t* bytes, size_t size)
        {
            uint8_t delta[5];
            sink.write(delta, putVariableLength(delta, static_cast<uint32_t>(pulse - last)));
            sink.write(bytes, size);
            last = pulse;
        });
    uint8_t delta[5];
    sink.write(delta, putVariableLength(delta, static_cast<uint32_t>(end - last)));
    sink.write(kEndOfTrack, sizeof kEndOfTrack);
    return true;
}

bool encodeMidiSong(int pulsesPerQuarter, const std::vector<MidiMessage>& messages,
                    int64_t endPulse, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    VectorSink sink(out);
    return encodeMidiFile(
        pulsesPerQuarter,
        [&](const EventVisitor& visit)
        {
            for (const MidiMessage& m : messages)
                visit(m.pulse, m.bytes.data(), m.bytes.size());
        },
        endPulse, sink, error);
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
