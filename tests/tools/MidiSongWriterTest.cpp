// The renderer's MIDI file writer against libsmf, which it replaced: the same bytes for the same
// song.
#include "MidiSong.h"

#include <glib.h> // before smf.h, which includes it inside extern "C"
#include <smf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{

using vxm::barvox::render::encodeMidiSong;
using vxm::barvox::render::MidiMessage;

std::vector<uint8_t> throughLibsmf(int ppq, const std::vector<MidiMessage>& messages,
                                   int64_t endPulse)
{
    smf_t* smf = smf_new();
    EXPECT_EQ(smf_set_ppqn(smf, ppq), 0);
    smf_track_t* track = smf_track_new();
    smf_add_track(smf, track);
    for (const MidiMessage& m : messages)
        smf_track_add_event_pulses(track,
                                   smf_event_new_from_pointer(const_cast<uint8_t*>(m.bytes.data()),
                                                              static_cast<int>(m.bytes.size())),
                                   static_cast<int>(m.pulse));
    EXPECT_EQ(smf_track_add_eot_pulses(track, static_cast<int>(endPulse)), 0);
    EXPECT_EQ(smf_set_format(smf, 0), 0);
    char path[] = "/tmp/barvox-writer-test.XXXXXX";
    const int fd = mkstemp(path);
    close(fd);
    EXPECT_EQ(smf_save(smf, path), 0);
    smf_delete(smf);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    std::remove(path);
    return bytes;
}

TEST(MidiSongWriter, writesTheBytesLibsmfWrites)
{
    // Every message kind the renderer writes, deltas of one to four bytes, running status left
    // unused, an end of track at the last message and one later.
    const std::vector<MidiMessage> song = {
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {0, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
        {0, {0xB0, 22, 127}},
        {0, {0xB0, 23, 127}},
        {127, {0x90, 60, 100}},
        {255, {0xA0, 60, 33}},
        {16383, {0xD3, 77}},
        {16384, {0xE0, 0x05, 0x51}},
        {2097151, {0xC2, 5}},
        {2097152, {0x80, 60, 0}},
        {0x0FFFFFFF, {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}},
    };
    for (const int ppq : {96, 480, 32767})
        for (const int64_t end : {int64_t{0x0FFFFFFF}, int64_t{0x10000000}})
        {
            std::vector<uint8_t> ours;
            std::string error;
            ASSERT_TRUE(encodeMidiSong(ppq, song, end, ours, error)) << error;
            EXPECT_EQ(ours, throughLibsmf(ppq, song, end)) << "ppq " << ppq << ", end " << end;
        }
}

TEST(MidiSongWriter, refusesWhatAMidiFileCannotHold)
{
    struct Case
    {
        std::vector<MidiMessage> messages;
        int64_t end;
        const char* problem;
    };
    const Case cases[] = {
        {{{10, {0x90, 60, 1}}, {5, {0x80, 60, 0}}}, 10, "out of time order"},
        {{{int64_t{1} << 31, {0x90, 60, 1}}}, 0, "outside the time"},
        {{{10, {0x90, 60, 1}}}, int64_t{1} << 31, "ends later"},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(encodeMidiSong(480, c.messages, c.end, bytes, error));
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

} // namespace
