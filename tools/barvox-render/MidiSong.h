// A Standard MIDI File as the renderer needs it: channel messages in time order, the tempo map
// and the timing meta events; read and written by the project's own code. Events are kept in a
// few bytes each, so that a song of millions of notes fits in memory many times over.
#pragma once

#include "TempoMap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vxm::barvox::render
{

// The longest input read: every length in a MIDI file is a 32-bit number, and the output, one
// track chunk, holds no more than that; an input with more channel data could not be written.
constexpr uint64_t kMaxMidiFileBytes = uint64_t{1} << 32;

// The longest time a MIDI file written back can hold.
constexpr int64_t kMaxPulse = INT32_MAX;

// A channel message: status byte first, then one or two data bytes (a second of 0 for program
// change and channel pressure, which have one).
struct ChannelMessage
{
    uint32_t pulse;
    uint8_t bytes[3];

    size_t size() const { return (bytes[0] & 0xE0) == 0xC0 ? 2 : 3; }
};

// A tempo (FF 51 03 tt tt tt) or time signature (FF 58 04 nn dd cc bb) meta event.
struct TimingEvent
{
    uint32_t pulse;
    uint8_t size;
    uint8_t bytes[7];
};

struct MidiSong
{
    int format = 0;
    int tracks = 0;
    int pulsesPerQuarter = 0;
    int64_t lengthPulses = 0; // up to the last end-of-track
    // Channel messages of every track, merged in time order (equal times: lower track first).
    std::vector<ChannelMessage> messages;
    // Tempo and time-signature meta events, for the output file and the process context.
    std::vector<TimingEvent> timing;
    std::vector<TempoChange> tempo;
    size_t sysexCount = 0;
    size_t otherMetaCount = 0; // meta events other than tempo, time signature, end of track
    size_t zeroTempoCount = 0; // tempo events of 0, which have no meaning and are left out
    size_t extraTracks = 0;    // track chunks after the ones the header announces, not read
};

// Reads a format 0 or 1 file, or a pipe that carries one. False with a message naming the
// problem when the path is missing, a directory or a device, or the data is not a MIDI file, is
// damaged or truncated, or goes on past kMaxMidiFileBytes.
bool readMidiSong(const std::string& path, MidiSong& song, std::string& error);

// Where encoded bytes go; a sink keeps track of its own write errors.
class ByteSink
{
public:
    virtual ~ByteSink() = default;
    virtual void write(const uint8_t* data, size_t size) = 0;
};

// The events of one track, handed to a visitor in ascending pulses, each with its full status.
using EventVisitor = std::function<void(int64_t pulse, const uint8_t* bytes, size_t size)>;
using EventSequence = std::function<void(const EventVisitor&)>;

// Writes a format-0 file holding the events and an end of track at endPulse or after the last
// event. The sequence is walked twice, first for the track's length. False with a message, and
// nothing written, when the events do not fit a MIDI file.
bool encodeMidiFile(int pulsesPerQuarter, const EventSequence& events, int64_t endPulse,
                    ByteSink& sink, std::string& error);

// A message of any kind with its bytes, for songs made in code.
struct MidiMessage
{
    int64_t pulse;
    std::vector<uint8_t> bytes; // status byte first; meta events start with 0xFF
};

// encodeMidiFile of messages (meta events included) into a byte vector.
bool encodeMidiSong(int pulsesPerQuarter, const std::vector<MidiMessage>& messages,
                    int64_t endPulse, std::vector<uint8_t>& out, std::string& error);

// encodeMidiSong into a file.
bool writeMidiSong(const std::string& path, int pulsesPerQuarter,
                   const std::vector<MidiMessage>& messages, int64_t endPulse, std::string& error);

} // namespace vxm::barvox::render
