// A Standard MIDI File as the renderer needs it: channel messages in time order, the tempo map
// and the timing meta events; read and written by the project's own code.
#pragma once

#include "TempoMap.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vxm::barvox::render
{

struct MidiMessage
{
    int64_t pulse;
    std::vector<uint8_t> bytes; // status byte first; meta events start with 0xFF
};

struct MidiSong
{
    int format = 0;
    int tracks = 0;
    int pulsesPerQuarter = 0;
    int64_t lengthPulses = 0; // up to the last end-of-track
    // Channel messages of every track, merged in time order (equal times: lower track first).
    std::vector<MidiMessage> messages;
    // Tempo and time-signature meta events, for the output file and the process context.
    std::vector<MidiMessage> timing;
    std::vector<TempoChange> tempo;
    size_t sysexCount = 0;
    size_t otherMetaCount = 0; // meta events other than tempo, time signature, end of track
    size_t zeroTempoCount = 0; // tempo events of 0, which have no meaning and are left out
    size_t extraTracks = 0;    // track chunks after the ones the header announces, not read
};

// Reads a format 0 or 1 file. False with a message naming the problem when the file is missing,
// is not a MIDI file, or is damaged or truncated.
bool readMidiSong(const std::string& path, MidiSong& song, std::string& error);

// The bytes of a format-0 file holding the messages (meta events included, ascending pulses),
// each with its full status byte, and an end of track at endPulse or after the last message.
// False with a message when the messages do not fit a MIDI file.
bool encodeMidiSong(int pulsesPerQuarter, const std::vector<MidiMessage>& messages,
                    int64_t endPulse, std::vector<uint8_t>& out, std::string& error);

// encodeMidiSong into a file.
bool writeMidiSong(const std::string& path, int pulsesPerQuarter,
                   const std::vector<MidiMessage>& messages, int64_t endPulse, std::string& error);

} // namespace vxm::barvox::render
