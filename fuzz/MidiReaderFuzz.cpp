// The render tool's MIDI file reader with any file content.
#include "FuzzSupport.h"
#include "MidiSong.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using mfk::fuzz::Bytes;
using namespace vxm::barvox::render;

namespace
{

// The length a channel message of this status byte has.
size_t channelMessageLength(uint8_t status)
{
    const uint8_t high = status & 0xF0;
    return high == 0xC0 || high == 0xD0 ? 2 : 3;
}

// libFuzzer ends without running destructors, so the file goes after every read.
struct ScratchFile
{
    const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                             "/barvox-fuzz-" + std::to_string(getpid()) + ".mid";
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader takes a path; each fuzzing process has a file of its own, in memory when it can.
    static const std::string path =
        std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/barvox-fuzz-" +
        std::to_string(getpid()) + ".mid";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(out.good());
    }

    MidiSong song;
    std::string error;
    const bool ok = readMidiSong(path, song, error);
    std::remove(path.c_str());
    if (!ok)
    {
        FUZZ_CHECK(error.rfind(path + ": ", 0) == 0 && error.size() > path.size() + 2);
        return 0;
    }
    FUZZ_CHECK(song.format == 0 || song.format == 1);
    FUZZ_CHECK(song.tracks >= 1);
    FUZZ_CHECK(song.pulsesPerQuarter > 0 && song.pulsesPerQuarter < 0x8000);
    FUZZ_CHECK(song.lengthPulses >= 0 && song.lengthPulses <= INT_MAX);

    int64_t last = 0;
    for (const ChannelMessage& m : song.messages)
    {
        FUZZ_CHECK(m.pulse >= last && m.pulse <= song.lengthPulses);
        last = m.pulse;
        const uint8_t status = m.bytes[0];
        FUZZ_CHECK(status >= 0x80 && status < 0xF0);
        FUZZ_CHECK(m.size() == channelMessageLength(status));
        for (size_t i = 1; i < 3; ++i)
            FUZZ_CHECK(m.bytes[i] < 0x80 && (i < m.size() || m.bytes[i] == 0));
    }
    last = 0;
    for (const TimingEvent& m : song.timing)
    {
        FUZZ_CHECK(m.pulse >= last && m.pulse <= song.lengthPulses);
        last = m.pulse;
        FUZZ_CHECK(m.bytes[0] == 0xFF && (m.bytes[1] == 0x51 || m.bytes[1] == 0x58));
        FUZZ_CHECK(m.size == 3 + m.bytes[2] && m.size <= sizeof m.bytes);
    }
    // Every tempo event is also a timing event; a zero tempo is left for the map to skip.
    FUZZ_CHECK(song.tempo.size() <= song.timing.size());
    last = 0;
    for (const TempoChange& t : song.tempo)
    {
        FUZZ_CHECK(t.pulse >= last && t.pulse <= song.lengthPulses);
        last = t.pulse;
        FUZZ_CHECK(t.microsPerQuarter >= 0 && t.microsPerQuarter < (1 << 24));
    }
    return 0;
}
