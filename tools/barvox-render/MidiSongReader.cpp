// Reading a Standard MIDI File. The file is walked here rather than through libsmf: libsmf 1.3
// stops the whole program with a failed assertion on valid files (an F7 escape packet, a track
// without end-of-track) and reads past its buffer on a cut-off file, while this reader must turn
// every damaged file into a message.
#include "MidiSong.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

namespace vxm::barvox::render
{

namespace
{

constexpr uint8_t kSysex = 0xF0;
constexpr uint8_t kSysexEscape = 0xF7;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;
constexpr int64_t kMaxPulse = INT_MAX; // what a file written back can hold

bool readBytes(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    return true;
}

uint32_t bigEndian(const std::vector<uint8_t>& b, size_t at, size_t bytes)
{
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | b[at + i];
    return v;
}

bool checkHeader(const std::vector<uint8_t>& b, const std::string& path, std::string& error)
{
    if (b.empty())
        error = path + ": not a MIDI file (it is empty)";
    else if (b.size() < 4 || std::memcmp(b.data(), "MThd", 4) != 0)
        error = path + ": not a MIDI file (it does not start with a MThd header)";
    else if (b.size() < 14)
        error = path + ": truncated MIDI file (the header is cut short)";
    else if (bigEndian(b, 4, 4) < 6)
        error = path + ": damaged MIDI file (the header is shorter than 6 bytes)";
    else if (bigEndian(b, 8, 2) > 2)
        error = path + ": damaged MIDI file (unknown format " + std::to_string(bigEndian(b, 8, 2)) +
                ")";
    else if (bigEndian(b, 8, 2) == 2)
        error = path + ": format 2 MIDI files (independent sequences) are not supported";
    else if (bigEndian(b, 10, 2) == 0)
        error = path + ": damaged MIDI file (the header announces no track)";
    else if (bigEndian(b, 12, 2) & 0x8000)
        error = path + ": MIDI files timed in SMPTE frames are not supported";
    else if (bigEndian(b, 12, 2) == 0)
        error = path + ": damaged MIDI file (0 pulses per quarter note)";
    else
        return true;
    return false;
}

struct Timed
{
    MidiMessage message;
    size_t track;
    size_t index; // within the track
};

// One track chunk's events.
class TrackReader
{
public:
    TrackReader(const uint8_t* begin, const uint8_t* end) : p(begin), end(end) {}

    // Reads every event up to end of track; false with the reason when the data is broken.
    bool read(size_t track, std::vector<Timed>& out, MidiSong& song, std::string& why)
    {
        int64_t pulse = 0;
        uint8_t running = 0;
        size_t index = 0;
        while (p < end)
        {
            uint32_t delta = 0;
            if (!vlq(delta, why))
                return false;
            pulse += delta;
            if (pulse > kMaxPulse)
            {
                why = "it lasts longer than a MIDI file can describe";
                return false;
            }
            if (p >= end)
            {
                why = "it ends inside an event";
                return false;
            }
            uint8_t status = *p;
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
            {
                why = "a data byte stands where an event should start";
                return false;
            }

            if (status < 0xF0)
            {
                running = status;
                const size_t n = (status & 0xE0) == 0xC0 ? 1 : 2; // program change, pressure
                if (static_cast<size_t>(end - p) < n)
                {
                    why = "it ends inside an event";
                    return false;
                }
                std::vector<uint8_t> bytes{status};
                for (size_t i = 0; i < n; ++i)
                {
                    if (p[i] & 0x80)
                    {
                        why = "a channel message is cut short by a status byte";
                        return false;
                    }
                    bytes.push_back(p[i]);
                }
                p += n;
                out.push_back({{pulse, std::move(bytes)}, track, index++});
                continue;
            }

            // System exclusive and meta events cancel running status.
            running = 0;
            if (status == kSysex || status == kSysexEscape)
            {
                uint32_t length = 0;
                if (!vlq(length, why) || !skip(length, why))
                    return false;
                ++song.sysexCount;
                continue;
            }
            if (status != kMeta)
            {
                why = "unknown status byte " + std::to_string(status);
                return false;
            }
            if (p >= end)
            {
                why = "it ends inside an event";
                return false;
            }
            const uint8_t type = *p++;
            uint32_t length = 0;
            const uint8_t* data = nullptr;
            if (!vlq(length, why))
                return false;
            data = p;
            if (!skip(length, why))
                return false;
            if (type == kMetaEndOfTrack)
                break;
            if (type == kMetaTempo && length == 3 && data[0] == 0 && data[1] == 0 && data[2] == 0)
            {
                ++song.zeroTempoCount;
                continue;
            }
            if ((type == kMetaTempo && length == 3) || (type == kMetaTimeSignature && length == 4))
            {
                std::vector<uint8_t> bytes{kMeta, type, static_cast<uint8_t>(length)};
                bytes.insert(bytes.end(), data, data + length);
                if (type == kMetaTempo)
                    song.tempo.push_back(
                        {pulse, (int64_t{data[0]} << 16) | (int64_t{data[1]} << 8) | data[2]});
                song.timing.push_back({pulse, std::move(bytes)});
                continue;
            }
            ++song.otherMetaCount;
        }
        song.lengthPulses = std::max(song.lengthPulses, pulse);
        return true;
    }

private:
    bool vlq(uint32_t& value, std::string& why)
    {
        value = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (p >= end)
            {
                why = "it ends inside an event";
                return false;
            }
            const uint8_t b = *p++;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        why = "a length or time is longer than four bytes";
        return false;
    }
    bool skip(uint32_t length, std::string& why)
    {
        if (static_cast<size_t>(end - p) < length)
        {
            why = "it ends inside an event";
            return false;
        }
        p += length;
        return true;
    }

    const uint8_t* p;
    const uint8_t* end;
};

} // namespace

bool readMidiSong(const std::string& path, MidiSong& song, std::string& error)
{
    std::vector<uint8_t> b;
    if (!readBytes(path, b, error) || !checkHeader(b, path, error))
        return false;

    song = MidiSong{};
    song.format = static_cast<int>(bigEndian(b, 8, 2));
    song.pulsesPerQuarter = static_cast<int>(bigEndian(b, 12, 2));
    const uint32_t announced = bigEndian(b, 10, 2);

    // Chunks of other types are skipped, as the file format asks of readers.
    std::vector<Timed> events;
    size_t at = 8 + bigEndian(b, 4, 4);
    while (at < b.size() && song.tracks < static_cast<int>(announced))
    {
        if (b.size() - at < 8)
        {
            error = path + ": truncated MIDI file (a chunk header is cut short)";
            return false;
        }
        const uint64_t length = bigEndian(b, at + 4, 4);
        if (length > b.size() - at - 8)
        {
            error = path + ": truncated MIDI file (a chunk runs past the end of the file)";
            return false;
        }
        if (std::memcmp(b.data() + at, "MTrk", 4) == 0)
        {
            std::string why;
            TrackReader reader(b.data() + at + 8, b.data() + at + 8 + length);
            if (!reader.read(static_cast<size_t>(song.tracks), events, song, why))
            {
                error = path + ": damaged MIDI file (track " + std::to_string(song.tracks + 1) +
                        ": " + why + ")";
                return false;
            }
            ++song.tracks;
        }
        at += 8 + length;
    }
    // Track chunks past the announced count are not part of the song, but their presence is
    // worth telling; whatever follows the last well-formed chunk is left alone.
    while (at <= b.size() && b.size() - at >= 8 && bigEndian(b, at + 4, 4) <= b.size() - at - 8)
    {
        song.extraTracks += std::memcmp(b.data() + at, "MTrk", 4) == 0;
        at += 8 + bigEndian(b, at + 4, 4);
    }
    if (song.tracks < static_cast<int>(announced))
    {
        error = path + ": truncated MIDI file (the header announces " + std::to_string(announced) +
                " tracks, the file holds " + std::to_string(song.tracks) + ")";
        return false;
    }

    // Tracks play together: merged by time, the lower track first at equal times.
    auto byTime = [](const Timed& a, const Timed& c)
    {
        return a.message.pulse != c.message.pulse ? a.message.pulse < c.message.pulse
               : a.track != c.track               ? a.track < c.track
                                                  : a.index < c.index;
    };
    std::sort(events.begin(), events.end(), byTime);
    song.messages.reserve(events.size());
    for (Timed& e : events)
        song.messages.push_back(std::move(e.message));
    auto pulseOrder = [](const auto& a, const auto& c) { return a.pulse < c.pulse; };
    std::stable_sort(song.timing.begin(), song.timing.end(), pulseOrder);
    std::stable_sort(song.tempo.begin(), song.tempo.end(), pulseOrder);
    return true;
}

} // namespace vxm::barvox::render
