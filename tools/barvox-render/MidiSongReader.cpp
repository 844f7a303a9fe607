// Reading a Standard MIDI File. The file is walked here rather than through libsmf: libsmf 1.3
// stops the whole program with a failed assertion on valid files (an F7 escape packet, a track
// without end-of-track) and reads past its buffer on a cut-off file, while this reader must turn
// every damaged file into a message. It reads one chunk at a time, so that a pipe is read as a
// file is and only the events stay in memory.
#include "InputFile.h"
#include "MidiSong.h"

#include <algorithm>
#include <cstring>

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
constexpr size_t kHeaderBytes = 14;
constexpr size_t kChunkHeaderBytes = 8;
// A chunk read from a pipe grows by at least this much at a time, never to a length it only
// claims.
constexpr size_t kChunkStep = size_t{1} << 20;

uint32_t bigEndian(const uint8_t* b, size_t bytes)
{
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i)
        v = (v << 8) | b[i];
    return v;
}

bool checkHeader(const uint8_t* b, size_t size, const std::string& path, std::string& error)
{
    if (size == 0)
        error = path + ": not a MIDI file (it is empty)";
    else if (size < 4 || std::memcmp(b, "MThd", 4) != 0)
        error = path + ": not a MIDI file (it does not start with a MThd header)";
    else if (size < kHeaderBytes)
        error = path + ": truncated MIDI file (the header is cut short)";
    else if (bigEndian(b + 4, 4) < 6)
        error = path + ": damaged MIDI file (the header is shorter than 6 bytes)";
    else if (bigEndian(b + 8, 2) > 2)
        error = path + ": damaged MIDI file (unknown format " +
                std::to_string(bigEndian(b + 8, 2)) + ")";
    else if (bigEndian(b + 8, 2) == 2)
        error = path + ": format 2 MIDI files (independent sequences) are not supported";
    else if (bigEndian(b + 10, 2) == 0)
        error = path + ": damaged MIDI file (the header announces no track)";
    else if (bigEndian(b + 12, 2) & 0x8000)
        error = path + ": MIDI files timed in SMPTE frames are not supported";
    else if (bigEndian(b + 12, 2) == 0)
        error = path + ": damaged MIDI file (0 pulses per quarter note)";
    else
        return true;
    return false;
}

// One track chunk's events, appended to the song in the track's own time order.
class TrackReader
{
public:
    TrackReader(const uint8_t* begin, const uint8_t* end) : p(begin), end(end) {}

    // Reads every event up to end of track; false with the reason when the data is broken.
    bool read(MidiSong& song, std::string& why)
    {
        int64_t pulse = 0;
        uint8_t running = 0;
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
                ChannelMessage m{static_cast<uint32_t>(pulse), {status, 0, 0}};
                for (size_t i = 0; i < n; ++i)
                {
                    if (p[i] & 0x80)
                    {
                        why = "a channel message is cut short by a status byte";
                        return false;
                    }
                    m.bytes[1 + i] = p[i];
                }
                p += n;
                song.messages.push_back(m);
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
                TimingEvent t{static_cast<uint32_t>(pulse), static_cast<uint8_t>(3 + length), {}};
                t.bytes[0] = kMeta;
                t.bytes[1] = type;
                t.bytes[2] = static_cast<uint8_t>(length);
                std::memcpy(t.bytes + 3, data, length);
                if (type == kMetaTempo)
                    song.tempo.push_back(
                        {pulse, (int64_t{data[0]} << 16) | (int64_t{data[1]} << 8) | data[2]});
                song.timing.push_back(t);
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

// Reads a chunk's data of the given length; false when the file ends first. A pipe's chunk
// grows with what arrives.
bool readChunk(InputFile& in, uint32_t length, std::vector<uint8_t>& data, std::string& error)
{
    data.clear();
    while (data.size() < length)
    {
        const size_t have = data.size();
        const size_t step = std::min<size_t>(length - have, std::max(have, kChunkStep));
        data.resize(have + step);
        size_t got = 0;
        if (!in.read(data.data() + have, step, got, error))
            return false;
        if (got < step)
        {
            data.resize(have + got);
            return true;
        }
    }
    return true;
}

// Tracks play together: each track's run is in time order already, so neighbouring runs are
// merged until one is left; a stable merge puts the lower track first at equal times.
void mergeTracks(std::vector<ChannelMessage>& messages, std::vector<size_t> bounds)
{
    auto byPulse = [](const ChannelMessage& a, const ChannelMessage& b)
    { return a.pulse < b.pulse; };
    while (bounds.size() > 2)
    {
        std::vector<size_t> merged{0};
        size_t i = 0;
        for (; i + 2 < bounds.size(); i += 2)
        {
            std::inplace_merge(messages.begin() + static_cast<std::ptrdiff_t>(bounds[i]),
                               messages.begin() + static_cast<std::ptrdiff_t>(bounds[i + 1]),
                               messages.begin() + static_cast<std::ptrdiff_t>(bounds[i + 2]),
                               byPulse);
            merged.push_back(bounds[i + 2]);
        }
        if (i + 1 < bounds.size())
            merged.push_back(bounds.back());
        bounds = std::move(merged);
    }
}

} // namespace

bool readMidiSong(const std::string& path, MidiSong& song, std::string& error)
{
    InputFile in;
    if (!in.open(path, kMaxMidiFileBytes, "a MIDI file", error))
        return false;
    uint8_t header[kHeaderBytes];
    size_t got = 0;
    if (!in.read(header, kHeaderBytes, got, error) || !checkHeader(header, got, path, error))
        return false;

    song = MidiSong{};
    song.format = static_cast<int>(bigEndian(header + 8, 2));
    song.pulsesPerQuarter = static_cast<int>(bigEndian(header + 12, 2));
    const uint32_t announced = bigEndian(header + 10, 2);
    const uint64_t headerRest = bigEndian(header + 4, 4) - 6;
    uint64_t skipped = 0;
    if (!in.skip(headerRest, skipped, error))
        return false;
    // A header that runs past the end of the file leaves nothing to read after it.
    const bool cutInHeader = skipped < headerRest;

    // Chunks of other types are skipped, as the file format asks of readers.
    std::vector<uint8_t> chunk;
    std::vector<size_t> trackRuns{0};
    auto runsPastTheEnd = [&]
    {
        error = path + ": truncated MIDI file (a chunk runs past the end of the file)";
        return false;
    };
    while (!cutInHeader && song.tracks < static_cast<int>(announced))
    {
        uint8_t head[kChunkHeaderBytes];
        if (!in.read(head, kChunkHeaderBytes, got, error))
            return false;
        if (got == 0)
            break;
        if (got < kChunkHeaderBytes)
        {
            error = path + ": truncated MIDI file (a chunk header is cut short)";
            return false;
        }
        const uint32_t length = bigEndian(head + 4, 4);
        if (const auto left = in.remaining(); left && length > *left)
            return runsPastTheEnd();
        if (std::memcmp(head, "MTrk", 4) != 0)
        {
            uint64_t passed = 0;
            if (!in.skip(length, passed, error))
                return false;
            if (passed < length)
                return runsPastTheEnd();
            continue;
        }
        if (!readChunk(in, length, chunk, error))
            return false;
        if (chunk.size() < length)
            return runsPastTheEnd();
        std::string why;
        TrackReader reader(chunk.data(), chunk.data() + chunk.size());
        if (!reader.read(song, why))
        {
            error = path + ": damaged MIDI file (track " + std::to_string(song.tracks + 1) + ": " +
                    why + ")";
            return false;
        }
        ++song.tracks;
        trackRuns.push_back(song.messages.size());
    }
    std::vector<uint8_t>().swap(chunk);
    // Track chunks past the announced count are not part of the song, but their presence is
    // worth telling; whatever follows the last well-formed chunk is left alone.
    while (!cutInHeader)
    {
        uint8_t head[kChunkHeaderBytes];
        if (!in.read(head, kChunkHeaderBytes, got, error))
            return false;
        if (got < kChunkHeaderBytes)
            break;
        const uint32_t length = bigEndian(head + 4, 4);
        if (const auto left = in.remaining(); left && length > *left)
            break;
        uint64_t passed = 0;
        if (!in.skip(length, passed, error))
            return false;
        if (passed < length)
            break;
        song.extraTracks += std::memcmp(head, "MTrk", 4) == 0;
    }
    if (song.tracks < static_cast<int>(announced))
    {
        error = path + ": truncated MIDI file (the header announces " + std::to_string(announced) +
                " tracks, the file holds " + std::to_string(song.tracks) + ")";
        return false;
    }

    mergeTracks(song.messages, std::move(trackRuns));
    auto pulseOrder = [](const auto& a, const auto& c) { return a.pulse < c.pulse; };
    std::stable_sort(song.timing.begin(), song.timing.end(), pulseOrder);
    std::stable_sort(song.tempo.begin(), song.tempo.end(), pulseOrder);
    return true;
}

} // namespace vxm::barvox::render
