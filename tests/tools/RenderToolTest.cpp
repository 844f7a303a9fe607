// barvox-render run as a user runs it: MIDI files generated here with libsmf, the program and the
// built bundle in a child process, the output file read back with libsmf.
#include <glib.h> // before smf.h, which includes it inside extern "C"
#include <smf.h>

#include <gtest/gtest.h>

#include "product/BarvoxSettings.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

struct Ev
{
    int tick;
    Bytes bytes;
    bool operator==(const Ev& o) const { return tick == o.tick && bytes == o.bytes; }
};

std::ostream& operator<<(std::ostream& os, const Ev& e)
{
    os << "{" << e.tick << ":";
    for (uint8_t b : e.bytes)
        os << " " << int(b);
    return os << "}";
}

using Track = std::vector<Ev>;

Ev cc(int tick, int ch, int number, int value)
{
    return {tick, {uint8_t(0xB0 | ch), uint8_t(number), uint8_t(value)}};
}
Ev wheel(int tick, int value)
{
    return cc(tick, 0, 1, value);
}
Ev tempo(int tick, int microsPerQuarter)
{
    return {tick,
            {0xFF, 0x51, 0x03, uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
             uint8_t(microsPerQuarter)}};
}

// The drawbar controllers of one wheel message: controller, value pairs from the first CC.
Track drawbars(int tick, int firstCc, std::vector<std::pair<int, int>> indexValue)
{
    Track t;
    for (auto [i, v] : indexValue)
        t.push_back(cc(tick, 0, firstCc + i, v));
    return t;
}

Track concat(std::initializer_list<Track> parts)
{
    Track all;
    for (const Track& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class RenderTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/barvox-render-test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    void writeMidi(const std::string& name, const std::vector<Track>& tracks, int format = 0,
                   int ppqn = 480)
    {
        smf_t* smf = smf_new();
        ASSERT_EQ(smf_set_ppqn(smf, ppqn), 0);
        for (const Track& events : tracks)
        {
            smf_track_t* track = smf_track_new();
            smf_add_track(smf, track);
            for (const Ev& e : events)
                smf_track_add_event_pulses(
                    track,
                    smf_event_new_from_pointer(const_cast<uint8_t*>(e.bytes.data()),
                                               int(e.bytes.size())),
                    e.tick);
        }
        ASSERT_EQ(smf_set_format(smf, format), 0);
        ASSERT_EQ(smf_save(smf, path(name).c_str()), 0);
        smf_delete(smf);
    }

    // A file built byte by byte, for what libsmf would not write: one MTrk chunk per entry.
    void writeRaw(const std::string& name, const std::vector<Bytes>& tracks, int announced = 0,
                  int ppqn = 480)
    {
        auto be = [](std::string& s, uint32_t v, int bytes)
        {
            for (int i = bytes - 1; i >= 0; --i)
                s += char((v >> (8 * i)) & 0xFF);
        };
        std::string f = "MThd";
        be(f, 6, 4);
        be(f, tracks.size() > 1 ? 1 : 0, 2);
        be(f, announced ? announced : uint32_t(tracks.size()), 2);
        be(f, uint32_t(ppqn), 2);
        for (const Bytes& t : tracks)
        {
            f += "MTrk";
            be(f, uint32_t(t.size()), 4);
            f.append(t.begin(), t.end());
        }
        std::ofstream(path(name), std::ios::binary) << f;
    }

    // A format-0 file of count notes, one a pulse, each ended on the next pulse: four bytes a
    // message, as a long performance file has them.
    void writeNotes(const std::string& name, uint32_t count)
    {
        std::string t;
        t.reserve(8 * size_t{count} + 4);
        for (uint32_t i = 0; i < count; ++i)
        {
            const char pitch = char(i % 128), channel = char(i / 128 % 16);
            t += {0, char(0x90 | channel), pitch, 100};
            t += {1, char(0x80 | channel), pitch, 0};
        }
        t += {0, char(0xFF), 0x2F, 0};
        std::string f = "MThd";
        f += std::string("\0\0\0\6\0\0\0\1\x01\xE0MTrk", 14);
        for (int i = 3; i >= 0; --i)
            f += char((t.size() >> (8 * i)) & 0xFF);
        std::ofstream(path(name), std::ios::binary) << f << t;
    }

    // The chunk data of a track of events in time order, ended by an end of track.
    static Bytes trackBytes(const Track& events)
    {
        Bytes b;
        int last = 0;
        for (const Ev& e : events)
        {
            uint32_t delta = uint32_t(e.tick - last);
            Bytes groups{uint8_t(delta & 0x7F)};
            while (delta >>= 7)
                groups.insert(groups.begin(), uint8_t(0x80 | (delta & 0x7F)));
            b.insert(b.end(), groups.begin(), groups.end());
            b.insert(b.end(), e.bytes.begin(), e.bytes.end());
            last = e.tick;
        }
        b.insert(b.end(), {0x00, 0xFF, 0x2F, 0x00});
        return b;
    }

    struct Run
    {
        int exitCode;
        std::string out, err;
    };

    Run run(const std::vector<std::string>& args, const std::string& program = BARVOX_RENDER,
            const std::string& environment = "")
    {
        std::string cmd = environment + " '" + program + "'";
        for (const std::string& a : args)
            cmd += " '" + a + "'";
        cmd += " >'" + path("stdout.txt") + "' 2>'" + path("stderr.txt") + "'";
        const int status = std::system(cmd.c_str());
        Run r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp("stdout.txt"),
              slurp("stderr.txt")};
        std::remove(path("stdout.txt").c_str());
        std::remove(path("stderr.txt").c_str());
        return r;
    }

    // A bash script, for what sh cannot say (process substitution), with the program as $R.
    Run runScript(const std::string& script)
    {
        std::ofstream(path("script.sh")) << "R='" << BARVOX_RENDER << "'\n" << script << "\n";
        const Run r = run({path("script.sh")}, "bash");
        std::remove(path("script.sh").c_str());
        return r;
    }

    std::string slurp(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // A copy of a saved state with entries added after its own: the state is "MFKS", a version
    // and an entry count, then (id, normalized value) entries, all little-endian.
    void addStateEntries(const std::string& from, const std::string& to,
                         const std::vector<std::pair<uint32_t, double>>& entries)
    {
        std::string bytes = slurp(from);
        ASSERT_GE(bytes.size(), 12u);
        auto put = [&](size_t at, uint64_t v, int size)
        {
            for (int i = 0; i < size; ++i)
            {
                const char b = char((v >> (8 * i)) & 0xFF);
                if (at == bytes.size())
                    bytes += b;
                else
                    bytes[at] = b;
                ++at;
            }
        };
        uint32_t count = 0;
        for (int i = 0; i < 4; ++i)
            count |= uint32_t(uint8_t(bytes[8 + size_t(i)])) << (8 * i);
        put(8, count + entries.size(), 4);
        for (const auto& [id, value] : entries)
        {
            uint64_t bits = 0;
            std::memcpy(&bits, &value, 8);
            put(bytes.size(), id, 4);
            put(bytes.size(), bits, 8);
        }
        std::ofstream(path(to), std::ios::binary) << bytes;
    }

    // Every event of a MIDI file but the end of track, and its format and division.
    Track readMidi(const std::string& name, int* format = nullptr, int* ppqn = nullptr,
                   bool channelOnly = true)
    {
        Track t;
        smf_t* smf = smf_load(path(name).c_str());
        EXPECT_NE(smf, nullptr) << name;
        if (!smf)
            return t;
        if (format)
            *format = smf->format;
        if (ppqn)
            *ppqn = smf->ppqn;
        while (smf_event_t* e = smf_get_next_event(smf))
        {
            if (smf_event_is_eot(e) || (channelOnly && e->midi_buffer[0] >= 0xF0))
                continue;
            t.push_back(
                {e->time_pulses, Bytes(e->midi_buffer, e->midi_buffer + e->midi_buffer_length)});
        }
        smf_delete(smf);
        return t;
    }

    // Renders in.mid to out.mid with the extra options; expects success.
    Track render(std::vector<std::string> extra = {})
    {
        std::vector<std::string> args = {path("in.mid"), "-o", path("out.mid")};
        args.insert(args.end(), extra.begin(), extra.end());
        const Run r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return readMidi("out.mid");
    }

    std::set<std::string> files() const
    {
        std::set<std::string> names;
        if (DIR* d = opendir(dir.c_str()))
        {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                    names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string dir;
};

// Default registrations: A 888000000, B 888888888; first drawbar controller 22.
const Track kManualA =
    drawbars(0, 22, {{0, 127}, {1, 127}, {2, 127}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}});

TEST_F(RenderTool, wheelAtZeroThenFullOnAFreshInstanceSendsManualAThenTheDrawbarsBChanges)
{
    writeMidi("in.mid", {{wheel(0, 0), wheel(480, 127)}});
    const Track expected =
        concat({kManualA,
                drawbars(480, 22, {{3, 127}, {4, 127}, {5, 127}, {6, 127}, {7, 127}, {8, 127}})});
    EXPECT_EQ(render(), expected);
}

TEST_F(RenderTool, wheelMessagesWithinOneBlockEachSendTheirOwnDrawbars)
{
    // 480 pulses per quarter at 120 bpm: one pulse is 50 samples, so all three share a block.
    writeMidi("in.mid", {{wheel(0, 0), wheel(1, 127), wheel(2, 0)}});
    const std::vector<std::pair<int, int>> up = {{3, 127}, {4, 127}, {5, 127},
                                                 {6, 127}, {7, 127}, {8, 127}};
    const std::vector<std::pair<int, int>> down = {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
    EXPECT_EQ(render(), concat({kManualA, drawbars(1, 22, up), drawbars(2, 22, down)}));
}

TEST_F(RenderTool, otherMidiPassesThroughWithItsTiming)
{
    const Track passing = {
        {240, {0x90, 60, 100}},    // note on
        {300, {0xA0, 60, 33}},     // poly pressure
        {360, {0xD0, 77}},         // channel pressure
        {420, {0xE0, 0x05, 0x51}}, // pitch bend
        cc(480, 0, 7, 99),         // volume on channel 1
        cc(540, 1, 1, 64),         // a wheel on channel 2 is no crossfade
        cc(600, 1, 25, 12),        // a drawbar number on channel 2 is no drawbar
        {720, {0x80, 60, 0}},      // note off
        {750, {0x93, 61, 127}},
    };
    Track input = passing;
    input.push_back({760, {0x93, 61, 0}}); // note on at velocity 0 ends the note
    input.push_back({780, {0xC0, 5}});     // program changes are never mapped
    writeMidi("in.mid", {input});
    Track expected = passing;
    expected.push_back({760, {0x83, 61, 0}});
    EXPECT_EQ(render(), expected);
}

TEST_F(RenderTool, aDrawbarControllerOnChannelOneIsCaughtNotPassedOn)
{
    writeMidi("in.mid", {{cc(100, 0, 25, 100), cc(110, 0, 30, 0), cc(120, 0, 31, 5)}});
    EXPECT_EQ(render(), (Track{cc(120, 0, 31, 5)}));
}

TEST_F(RenderTool, severalTracksOfAFormatOneFileMergeIntoOneTrackWithTheSameDivision)
{
    const int ppqn = 96;
    writeMidi("in.mid",
              {{tempo(0, 400000)},
               {wheel(0, 0), wheel(192, 127)},
               {{96, {0x91, 64, 80}}, {288, {0x81, 64, 0}}}},
              1, ppqn);
    int format = -1, division = -1;
    render();
    const Track out = readMidi("out.mid", &format, &division);
    EXPECT_EQ(format, 0);
    EXPECT_EQ(division, ppqn);
    const Track expected =
        concat({kManualA,
                {{96, {0x91, 64, 80}}},
                drawbars(192, 22, {{3, 127}, {4, 127}, {5, 127}, {6, 127}, {7, 127}, {8, 127}}),
                {{288, {0x81, 64, 0}}}});
    EXPECT_EQ(out, expected);
}

TEST_F(RenderTool, sysexAndMetaEventsAreDroppedButTempoChangesTimeTheOutput)
{
    // 120 bpm, then 60 bpm from pulse 480: pulse 960 lies at 0.5 s + 1 s, 1440 at 0.5 s + 2 s.
    writeMidi("in.mid", {{tempo(0, 500000),
                          {240, {0xF0, 0x43, 0x10, 0x4C, 0xF7}},
                          {240, {0xFF, 0x01, 0x04, 't', 'e', 'x', 't'}},
                          tempo(480, 1000000),
                          {600, {0xFF, 0x06, 0x01, 'm'}},
                          {960, {0x90, 62, 70}},
                          {1440, {0x80, 62, 0}}}});
    const Run r = run({path("in.mid"), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "tick      960    1.500000 s  ch  1  note-on 62 70\n"
                     "tick     1440    2.500000 s  ch  1  note-off 62 0\n");
    EXPECT_NE(r.err.find("1 system-exclusive, 2 meta"), std::string::npos) << r.err;

    ASSERT_EQ(run({path("in.mid"), "-o", path("out.mid")}).exitCode, 0);
    const Track expected = {
        tempo(0, 500000), tempo(480, 1000000), {960, {0x90, 62, 70}}, {1440, {0x80, 62, 0}}};
    EXPECT_EQ(readMidi("out.mid", nullptr, nullptr, false), expected);
}

TEST_F(RenderTool, escapedSysexPacketsRunningStatusAndAMissingEndOfTrackAreRead)
{
    writeRaw("in.mid", {{
                           0x00, 0xF0, 0x03, 0x43, 0x12, 0x00, // sysex, continued below
                           0x05, 0xF7, 0x02, 0x34, 0xF7,       // its last packet
                           0x00, 0xF7, 0x01, 0xF8,             // an escaped clock
                           0x0A, 0x90, 0x3C, 0x64,             // note on at 15
                           0x0A, 0x3C, 0x00,                   // running status: note off at 25
                       }});                                    // and no end of track
    EXPECT_EQ(render(), (Track{{15, {0x90, 60, 100}}, {25, {0x80, 60, 0}}}));
}

TEST_F(RenderTool, theOutputKeepsEveryPulseAtAnyRateAndBlockSize)
{
    Track input = {tempo(0, 612345), tempo(700, 333333)};
    for (int t = 0; t < 1400; t += 37)
        input.push_back({t, {0x90, uint8_t(40 + t % 50), 90}});
    writeMidi("in.mid", {input});
    Track expected(input.begin() + 2, input.end());
    struct Case
    {
        const char* rate;
        const char* block;
    };
    for (const Case c :
         {Case{"48000", "512"}, Case{"44100", "64"}, Case{"96000", "4096"}, Case{"22050", "1"}})
        EXPECT_EQ(render({"--rate", c.rate, "--block", c.block}), expected)
            << c.rate << " Hz, block " << c.block;
}

TEST_F(RenderTool, settingsGivenAsOptionsShapeTheDrawbarStream)
{
    // Manual A all in, B all out: the middle of the wheel is position 4 everywhere, which
    // "Blue 3" sends as (56 + 72 - 1) / 2 = 63.
    writeMidi("in.mid", {{wheel(0, 64)}});
    std::vector<std::pair<int, int>> all63;
    for (int i = 0; i < 9; ++i)
        all63.push_back({i, 63});
    EXPECT_EQ(
        render({"--a", "000000000", "--b", "888888888", "--first-cc", "40", "--preset", "Blue 3"}),
        drawbars(0, 40, all63));
    EXPECT_EQ(render({"--a", "000000000", "--b", "888888888", "--range-starts",
                      "8,24,40,56,72,88,104,120"}),
              drawbars(0, 22, all63));
}

TEST_F(RenderTool, aSavedStateComesBackAndOptionsApplyAfterIt)
{
    writeMidi("in.mid", {{wheel(0, 0)}});
    render({"--a", "012345678", "--first-cc", "50", "--save-state", path("state.bin")});
    const Track fromState = render({"--state", path("state.bin")});
    EXPECT_EQ(
        fromState,
        drawbars(
            0, 50,
            {{0, 0}, {1, 8}, {2, 23}, {3, 39}, {4, 55}, {5, 71}, {6, 87}, {7, 103}, {8, 127}}));
    EXPECT_EQ(
        render({"--state", path("state.bin"), "--first-cc", "60"}),
        drawbars(
            0, 60,
            {{0, 0}, {1, 8}, {2, 23}, {3, 39}, {4, 55}, {5, 71}, {6, 87}, {7, 103}, {8, 127}}));
}

TEST_F(RenderTool, theSettingOptionsShapeTheStreamAsTheEditorsSettingsDo)
{
    const std::vector<std::pair<int, int>> bUp = {{3, 127}, {4, 127}, {5, 127},
                                                  {6, 127}, {7, 127}, {8, 127}};
    const std::vector<std::pair<int, int>> bDown = {{3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}};
    // Manual A with "127 = in": 127 minus the value sent otherwise.
    const Track invertedA = drawbars(
        0, 22,
        {{0, 0}, {1, 0}, {2, 0}, {3, 127}, {4, 127}, {5, 127}, {6, 127}, {7, 127}, {8, 127}});
    const Track note = {{4800, {0x90, 60, 100}}};
    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        Track input;
        Track expected;
    };
    const Case cases[] = {
        {"CC 11 on channel 3 morphs, the wheel passes through",
         {"--morph-cc", "11", "--morph-channel", "3"},
         {cc(0, 2, 11, 0), wheel(240, 127), cc(360, 0, 11, 127), cc(480, 2, 11, 127)},
         concat({kManualA, {wheel(240, 127), cc(360, 0, 11, 127)}, drawbars(480, 22, bUp)})},
        {"CC 11 on channel 1",
         {"--morph-cc=11"},
         {cc(0, 0, 11, 0), cc(240, 2, 11, 127), wheel(360, 127), cc(480, 0, 11, 127)},
         concat({kManualA, {cc(240, 2, 11, 127), wheel(360, 127)}, drawbars(480, 22, bUp)})},
        {"the wheel on channel 2",
         {"--morph-channel", "2"},
         {cc(0, 1, 1, 0), wheel(240, 127), cc(480, 1, 1, 127)},
         concat({kManualA, {wheel(240, 127)}, drawbars(480, 22, bUp)})},
        {"switch: manual A up to 63, B from 64",
         {"--morph-mode", "switch"},
         {wheel(0, 63), wheel(480, 64), wheel(960, 127), wheel(1440, 63)},
         concat({kManualA, drawbars(480, 22, bUp), drawbars(1440, 22, bDown)})},
        {"edits at once: the registration before any morph",
         {"--send-edits"},
         note,
         concat({kManualA, note})},
        {"edits with the next morph", {}, note, note},
        {"drawbar values inverted",
         {"--drawbar-values", "inverted"},
         {wheel(0, 0), wheel(480, 127)},
         concat({invertedA, drawbars(480, 22, bDown)})},
        {"drawbar values normal",
         {"--drawbar-values=normal"},
         {wheel(0, 0), wheel(480, 127)},
         concat({kManualA, drawbars(480, 22, bUp)})},
        {"the organ's second manual",
         {"--organ-channel", "2"},
         {wheel(0, 0), cc(240, 1, 22, 127)},
         {cc(0, 1, 22, 127), cc(0, 1, 23, 127), cc(0, 1, 24, 127), cc(0, 1, 25, 0), cc(0, 1, 26, 0),
          cc(0, 1, 27, 0), cc(0, 1, 28, 0), cc(0, 1, 29, 0), cc(0, 1, 30, 0)}},
        {"a hardware drawbar controller played through",
         {"--input-ccs", "12,13,14,15,16,17,18,19,20", "--input-channel", "5", "--input-values",
          "inverted", "--caught", "play"},
         {cc(0, 4, 15, 0), cc(240, 0, 22, 127)},
         {cc(0, 0, 25, 127), cc(240, 0, 22, 127)}},
    };
    for (const Case& c : cases)
    {
        writeMidi("in.mid", {c.input});
        EXPECT_EQ(render(c.args), c.expected) << c.what;
    }

    // Controller 1 among the drawbars is no morph controller now, and is counted as a drawbar.
    writeMidi("in.mid", {{cc(0, 2, 11, 0)}});
    const Run r = run(
        {path("in.mid"), "--dump", "--morph-cc", "11", "--morph-channel", "3", "--first-cc", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("control-change 1 127"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("1 events in, 9 events out, 9 drawbar controllers sent"),
              std::string::npos)
        << r.err;
}

TEST_F(RenderTool, aSettingOptionOverridesTheStatesAndTheSavedStateHoldsIt)
{
    // CC 11 moves to 63, then the wheel: switch mode stays on manual A, crossfade moves.
    writeMidi("in.mid", {{cc(0, 0, 11, 0), cc(480, 0, 11, 63), wheel(960, 127)}});
    const Track switched = concat({kManualA, {wheel(960, 127)}});
    const Track crossfaded =
        concat({kManualA,
                drawbars(480, 22, {{3, 55}, {4, 55}, {5, 55}, {6, 55}, {7, 55}, {8, 55}}),
                {wheel(960, 127)}});
    EXPECT_EQ(
        render({"--morph-cc", "11", "--morph-mode", "switch", "--save-state", path("switch.bin")}),
        switched);
    EXPECT_EQ(render({"--state", path("switch.bin")}), switched);
    EXPECT_EQ(render({"--morph-mode", "crossfade", "--state", path("switch.bin"), "--save-state",
                      path("crossfade.bin")}),
              crossfaded);
    EXPECT_EQ(render({"--state", path("crossfade.bin")}), crossfaded)
        << "the option's mode and the first state's controller";
    // A setting back at its default leaves the state, as the plug-in stores it.
    EXPECT_LT(slurp("crossfade.bin").size(), slurp("switch.bin").size());
}

TEST_F(RenderTool, sendEditsTakesOnOrOffAndOffOverridesAStateWithItOn)
{
    const Track note = {{4800, {0x90, 60, 100}}};
    const Track atOnce = concat({kManualA, note});
    writeMidi("in.mid", {note});
    // Alone, and the input after it.
    const Run r = run(
        {"--send-edits", path("in.mid"), "-o", path("out.mid"), "--save-state", path("on.bin")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readMidi("out.mid"), atOnce);

    const std::string on = path("on.bin");
    const std::vector<std::pair<std::vector<std::string>, Track>> cases = {
        {{"--state", on}, atOnce},
        {{"--state", on, "--send-edits", "off"}, note},
        {{"--send-edits=off", "--state", on}, note},
        {{"--send-edits", "on"}, atOnce},
        {{"--send-edits=on"}, atOnce},
        {{"--send-edits", "off"}, note},
        {{"--send-edits", "--send-edits", "off"}, note},
    };
    for (const auto& [args, expected] : cases)
    {
        std::string what;
        for (const std::string& a : args)
            what += a + " ";
        EXPECT_EQ(render(args), expected) << what;
    }
}

TEST_F(RenderTool, aSettingStoredTwiceInAStateTakesItsLastEntry)
{
    // The wheel to 63: a crossfade takes manual A's drawbars 4..9 towards B, a switch stays on A.
    writeMidi("in.mid", {{wheel(0, 0), wheel(480, 63)}});
    const Track invertedA = drawbars(
        0, 22,
        {{0, 0}, {1, 0}, {2, 0}, {3, 127}, {4, 127}, {5, 127}, {6, 127}, {7, 127}, {8, 127}});
    auto halfway = [](int value)
    {
        return drawbars(480, 22,
                        {{3, value}, {4, value}, {5, value}, {6, value}, {7, value}, {8, value}});
    };
    render({"--save-state", path("plain.bin")});
    using vxm::barvox::kSettingDrawbarValues, vxm::barvox::kSettingMorphMode;
    struct Case
    {
        const char* what;
        std::vector<std::pair<uint32_t, double>> entries; // normalized: 0 and 1 are the choices
        Track expected;
    };
    const Case cases[] = {
        {"switch, then crossfade",
         {{kSettingMorphMode, 1.0}, {kSettingMorphMode, 0.0}},
         concat({kManualA, halfway(55)})},
        {"crossfade, then switch", {{kSettingMorphMode, 0.0}, {kSettingMorphMode, 1.0}}, kManualA},
        {"each setting its own last",
         {{kSettingMorphMode, 1.0}, {kSettingDrawbarValues, 1.0}, {kSettingMorphMode, 0.0}},
         concat({invertedA, halfway(127 - 55)})},
    };
    for (const Case& c : cases)
    {
        addStateEntries("plain.bin", "twice.bin", c.entries);
        EXPECT_EQ(render({"--state", path("twice.bin")}), c.expected) << c.what;
    }
}

// setBfree reads a drawbar controller's value v as position rint((127 - v) * 8 / 127).
TEST_F(RenderTool, theOrganPresetSendsEveryPositionOfEveryDrawbarAsTheOrganReadsIt)
{
    // Manual A all out, B all in: the wheel up and back down takes every drawbar through every
    // position and back.
    Track sweep;
    for (int v = 0; v <= 127; ++v)
        sweep.push_back(wheel(v, v));
    for (int v = 126; v >= 0; --v)
        sweep.push_back(wheel(254 - v, v));
    writeMidi("in.mid", {sweep});
    std::vector<int> upAndDown;
    for (int p = 0; p <= 8; ++p)
        upAndDown.push_back(p);
    for (int p = 7; p >= 0; --p)
        upAndDown.push_back(p);

    struct Case
    {
        std::vector<std::string> args;
        int firstCc;
        bool inverted; // read as setBfree reads; else mirrored first
    };
    const std::string blue3 = "Blue 3"; // the same range starts as setBfree's
    const Case cases[] = {
        {{"--preset", "setBfree"}, 70, true},
        {{"--preset=setBfree", "--first-cc", "40"}, 40, true},
        {{"--first-cc", "40", "--preset", "setBfree"}, 40, true},
        {{"--preset", "setBfree", "--drawbar-values", "normal"}, 70, false},
        {{"--drawbar-values", "normal", "--preset", "setBfree"}, 70, false},
        {{"--preset", blue3}, 22, false},
        {{"--preset", "setBfree", "--preset", blue3}, 22, false},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> args = {"--a", "000000000", "--b", "888888888"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string what;
        for (const std::string& a : c.args)
            what += a + " ";
        std::vector<std::vector<int>> positions(9);
        for (const Ev& e : render(args))
        {
            const int i = e.bytes[1] - c.firstCc;
            ASSERT_TRUE(e.bytes[0] == 0xB0 && i >= 0 && i < 9) << what << e;
            const int v = c.inverted ? e.bytes[2] : 127 - e.bytes[2];
            positions[size_t(i)].push_back(int(std::lrint((127 - v) * 8 / 127.0)));
        }
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_EQ(positions[i], upAndDown) << what << "drawbar " << i + 1;
    }
}

// The options apply before playback: with edits at once the first tick carries the final
// registration on its final controllers, once, and the summary counts every controller sent.
TEST_F(RenderTool, withEditsAtOnceTheFirstTickCarriesOnlyTheFinalRegistration)
{
    const Track note = {{480, {0x90, 60, 100}}};
    writeMidi("in.mid", {note});
    auto registration = [](int firstCc, std::vector<int> values)
    {
        std::vector<std::pair<int, int>> pairs;
        for (size_t i = 0; i < values.size(); ++i)
            pairs.emplace_back(static_cast<int>(i), values[i]);
        return drawbars(0, firstCc, pairs);
    };
    const struct
    {
        std::vector<std::string> args;
        Track sent;
    } cases[] = {
        {{"--preset", "setBfree", "--send-edits"},
         registration(70, {0, 0, 0, 127, 127, 127, 127, 127, 127})},
        {{"--send-edits", "--a", "888888888", "--preset", "setBfree"},
         registration(70, {0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {{"--first-cc", "75", "--send-edits"}, registration(75, {127, 127, 127, 0, 0, 0, 0, 0, 0})},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {path("in.mid"), "--dump"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Run r = run(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("1 events in, 10 events out, 9 drawbar controllers sent"),
                  std::string::npos)
            << c.args[0] << "\n"
            << r.err;
        EXPECT_EQ(render(c.args), concat({c.sent, note})) << c.args[0];
    }
}

TEST_F(RenderTool, theSummaryCountsEventsInOutAndDrawbarControllers)
{
    writeMidi("in.mid", {{wheel(0, 0), {10, {0x90, 60, 1}}, wheel(20, 127)}});
    const Run r = run({path("in.mid"), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("3 events in, 16 events out, 15 drawbar controllers sent"),
              std::string::npos)
        << r.err;
}

TEST_F(RenderTool, messagesBeyondWhatOneBlockTakesAreReportedForWhatTheyAreAndCounted)
{
    // 480 pulses per quarter at 120 bpm: a pulse is 50 samples, so pulses 0 and 1 share the
    // first 512-sample block but not a sample. 1100 notes are more than the plug-in takes in;
    // 200 wheel messages swinging 0..127 take 1203 drawbar controllers, more than it sends.
    auto note = [](int tick, int i, bool on = true) {
        return Ev{tick, {uint8_t((on ? 0x90 : 0x80) | (i / 128 % 16)), uint8_t(i % 128), 100}};
    };
    auto swings = [](Track t, int tick, int count)
    {
        for (int i = 0; i < count; ++i)
            t.push_back(wheel(tick, i % 2 ? 127 : 0));
        return t;
    };
    auto spread = [&](int count, int ticks, bool wheels)
    {
        Track t;
        for (int tick = 0; tick < ticks; ++tick)
            for (int i = tick; i < count; i += ticks)
                t.push_back(wheels ? wheel(tick, (i / ticks) % 2 ? 127 : 0) : note(tick, i));
        t.push_back({960, {0x80, 60, 0}});
        return t;
    };
    // 1000 note-ons and 100 note-offs on two samples: the plug-in takes 992 note-ons and, into
    // the places it keeps for what stops sound, 32 of the note-offs.
    Track reserve;
    for (int i = 0; i < 1100; ++i)
        reserve.push_back(note(i < 550 ? 0 : 1, i, i < 1000));
    // Two full samples with the wheel moved between them: what each would have sent depends on
    // all the wheel messages before it.
    const Track apart = swings(swings(swings(swings({}, 0, 1), 480, 200), 960, 1), 1440, 200);
    const Track wheelsAndANote = [&](int wheels)
    {
        Track t = swings({}, 0, wheels);
        t.push_back(note(0, 60));
        t.push_back(note(960, 60, false));
        return t;
    }(991);
    Track moreWheelsAndANote = swings({}, 0, 1001);
    moreWheelsAndANote.push_back(note(0, 60));
    // A sample whose output alone overfills the queue, after others in its block.
    Track notesThenWheels;
    for (int i = 0; i < 10; ++i)
        notesThenWheels.push_back(note(0, i));
    notesThenWheels = swings(notesThenWheels, 1, 200);

    auto oneSampleOut = [](const char* lost, const char* blocks = "1", const char* tick = "0")
    {
        return std::string("warning: in ") + blocks + " blocks, the first at tick " + tick +
               ", one sample's output filled the plug-in's output queue (992 messages), which "
               "drops what it sends beyond: " +
               lost + " events out lost; no --block changes that";
    };
    auto crowded = [](const char* in, const char* out)
    {
        return std::string("warning: 1 blocks, the first at tick 0, carried more than the "
                           "plug-in takes in or sends out in one block (992 messages): ") +
               in + " messages in and " + out + " events out lost; a smaller --block keeps them";
    };
    const std::string oneSampleIn = "warning: 108 messages lost at tick 0: one sample cannot carry "
                                    "more than 992 messages into the plug-in";
    struct Case
    {
        const char* what;
        Track input;
        const char* block;
        std::vector<std::string> warnings;
        const char* summary;
    };
    const Case cases[] = {
        {"notes on one sample",
         spread(1100, 1, false),
         "512",
         {oneSampleIn},
         "993 events in, 993 events out, 0 drawbar controllers sent, 108 lost"},
        {"notes on two samples",
         spread(1100, 2, false),
         "512",
         {crowded("108", "0")},
         "993 events in, 993 events out, 0 drawbar controllers sent, 108 lost"},
        {"notes on two samples, short blocks",
         spread(1100, 2, false),
         "32",
         {},
         "1101 events in, 1101 events out, 0 drawbar controllers sent\n"},
        {"note-offs into the reserve",
         reserve,
         "512",
         {crowded("76", "0")},
         "1024 events in, 1024 events out, 0 drawbar controllers sent, 76 lost"},
        {"wheels on one sample",
         spread(200, 1, true),
         "512",
         {oneSampleOut("211")},
         "201 events in, 993 events out, 992 drawbar controllers sent, 211 lost"},
        {"wheels on two samples",
         spread(200, 2, true),
         "512",
         {crowded("0", "211")},
         "201 events in, 993 events out, 992 drawbar controllers sent, 211 lost"},
        {"wheels on two samples, short blocks",
         spread(200, 2, true),
         "32",
         {},
         "201 events in, 1204 events out, 1203 drawbar controllers sent\n"},
        {"991 wheel messages and a note-on on one sample",
         wheelsAndANote,
         "512",
         {oneSampleOut("4958")},
         "993 events in, 993 events out, 992 drawbar controllers sent, 4958 lost"},
        {"1001 wheel messages and a note-on on one sample",
         moreWheelsAndANote,
         "512",
         {"warning: 10 messages lost at tick 0", oneSampleOut("4963")},
         "992 events in, 992 events out, 992 drawbar controllers sent, 4973 lost"},
        {"a full sample after other output in its block",
         notesThenWheels,
         "512",
         {oneSampleOut("221", "1", "1")},
         "210 events in, 992 events out, 982 drawbar controllers sent, 221 lost"},
        {"full samples apart",
         apart,
         "512",
         {oneSampleOut("404", "2", "480")},
         "402 events in, 1999 events out, 1999 drawbar controllers sent, 404 lost"},
    };
    for (const Case& c : cases)
    {
        writeMidi("in.mid", {c.input});
        const Run r = run({path("in.mid"), "--dump", "--block", c.block});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(c.summary), std::string::npos) << c.what << "\n" << r.err;
        // Exactly the warnings that tell what happened, or none.
        size_t warnings = 0;
        for (size_t at = r.err.find("warning:"); at != std::string::npos;
             at = r.err.find("warning:", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings.size()) << c.what << "\n" << r.err;
        for (const std::string& w : c.warnings)
            EXPECT_NE(r.err.find(w), std::string::npos) << c.what << "\n" << r.err;
    }
}

TEST_F(RenderTool, whatOneSampleCannotCarryIsNoteOnsBeforeNoteOffsSoThatNoNoteHangs)
{
    // 600 notes end on the pulse where 600 others start, listed first: 1200 messages there, 208
    // more than the plug-in takes, so taken in file order 176 of the note-offs would be lost.
    Track input;
    auto note = [](int tick, int i, bool on) {
        return Ev{tick, {uint8_t((on ? 0x90 : 0x80) | (i / 128)), uint8_t(i % 128), 64}};
    };
    for (int i = 0; i < 600; ++i)
        input.push_back(note(0, i, true));
    for (int i = 600; i < 1200; ++i)
        input.push_back(note(480, i, true));
    for (int i = 0; i < 600; ++i)
        input.push_back(note(480, i, false));
    for (int i = 600; i < 1200; ++i)
        input.push_back(note(960, i, false));
    writeMidi("in.mid", {input});
    const Run r = run({path("in.mid"), "-o", path("out.mid")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: 208 messages lost at tick 480"), std::string::npos) << r.err;

    std::set<std::pair<int, int>> sounding;
    size_t offsAt480 = 0;
    for (const Ev& e : readMidi("out.mid"))
    {
        const std::pair<int, int> key{e.bytes[0] & 0x0F, e.bytes[1]};
        if ((e.bytes[0] & 0xF0) == 0x90)
            sounding.insert(key);
        else
        {
            sounding.erase(key);
            offsAt480 += e.tick == 480;
        }
    }
    EXPECT_EQ(offsAt480, 600u);
    EXPECT_TRUE(sounding.empty()) << sounding.size() << " notes left sounding";
}

TEST_F(RenderTool, everyOutputEventKeepsItsPulseWhereAPulseIsShorterThanASample)
{
    // Notes and wheel messages on consecutive pulses; the drawbars go on their wheel's pulse.
    auto song = [](const int(&t)[5])
    {
        return Track{{t[0], {0x90, 60, 100}},
                     wheel(t[1], 0),
                     wheel(t[2], 127),
                     {t[3], {0x90, 61, 100}},
                     {t[4], {0x80, 60, 0}}};
    };
    auto expected = [](const int(&t)[5])
    {
        return concat(
            {{{t[0], {0x90, 60, 100}}},
             drawbars(
                 t[1], 22,
                 {{0, 127}, {1, 127}, {2, 127}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}}),
             drawbars(t[2], 22, {{3, 127}, {4, 127}, {5, 127}, {6, 127}, {7, 127}, {8, 127}}),
             {{t[3], {0x90, 61, 100}}, {t[4], {0x80, 60, 0}}}});
    };
    struct Case
    {
        const char* what;
        int ppqn;
        Track tempos;
        std::vector<std::string> args;
        int ticks[5];
    };
    const Case cases[] = {
        {"division 32767", 32767, {}, {}, {0, 1, 2, 3, 4}},
        {"division 15360 at 240 bpm", 15360, {tempo(0, 250000)}, {}, {0, 1, 2, 3, 4}},
        {"1000 Hz", 960, {}, {"--rate", "1000"}, {0, 1, 2, 3, 4}},
        {"one block per sample", 32767, {}, {"--block", "1"}, {0, 1, 2, 3, 4}},
        // The first 96 pulses last one microsecond in all; pulse 96 shares sample 0 with pulse 0.
        {"a segment shorter than a sample",
         96,
         {tempo(0, 1), tempo(96, 500000)},
         {},
         {0, 96, 97, 98, 99}},
    };
    for (const Case& c : cases)
    {
        Track input = c.tempos;
        const Track notes = song(c.ticks);
        input.insert(input.end(), notes.begin(), notes.end());
        std::stable_sort(input.begin(), input.end(),
                         [](const Ev& a, const Ev& b) { return a.tick < b.tick; });
        writeMidi("in.mid", {input}, 0, c.ppqn);
        EXPECT_EQ(render(c.args), expected(c.ticks)) << c.what;
    }
}

TEST_F(RenderTool, aTempoOfZeroIsLeftOutAndTheFileIsWritten)
{
    writeRaw("in.mid", {trackBytes({tempo(0, 500000),
                                    tempo(240, 0),
                                    tempo(480, 1000000),
                                    {960, {0x90, 62, 70}},
                                    {1440, {0x80, 62, 0}}})});
    const Run r = run({path("in.mid"), "-o", path("out.mid")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("1 tempo changes to 0 were skipped"), std::string::npos) << r.err;
    const Track expected = {
        tempo(0, 500000), tempo(480, 1000000), {960, {0x90, 62, 70}}, {1440, {0x80, 62, 0}}};
    EXPECT_EQ(readMidi("out.mid", nullptr, nullptr, false), expected);
    EXPECT_NE(run({path("in.mid"), "--dump"}).out.find("1440    2.500000 s"), std::string::npos);
}

TEST_F(RenderTool, aTinyFileWithDaysOfSilenceRendersItsEventsOnTheirPulses)
{
    // One pulse per quarter at the slowest tempo: the last events lie about 140 years in.
    const int far = 0x0FFFFFFF;
    writeRaw("in.mid",
             {trackBytes({tempo(0, 0xFFFFFF),
                          {0, {0x90, 60, 100}},
                          wheel(0, 0),
                          wheel(far, 127),
                          {far, {0x80, 60, 0}}})},
             0, 1);
    const Track expected =
        // At one sample the plug-in hands on what came as parameter changes first.
        concat({kManualA,
                {{0, {0x90, 60, 100}}},
                drawbars(far, 22, {{3, 127}, {4, 127}, {5, 127}, {6, 127}, {7, 127}, {8, 127}}),
                {{far, {0x80, 60, 0}}}});
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--rate", "768000", "--block", "1"}})
        EXPECT_EQ(render(args), expected);
}

TEST_F(RenderTool, trackChunksBeyondTheAnnouncedCountAreToldAbout)
{
    const Bytes first = trackBytes({{10, {0x90, 60, 100}}});
    const Bytes second = trackBytes({{20, {0x90, 61, 100}}});
    writeRaw("in.mid", {first, second, second}, 1);
    Run r = run({path("in.mid"), "-o", path("out.mid")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("warning: 2 track chunks after the 1 the header announces were not read"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readMidi("out.mid"), (Track{{10, {0x90, 60, 100}}}));

    writeRaw("in.mid", {first, second});
    r = run({path("in.mid"), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("track chunks"), std::string::npos) << r.err;
}

TEST_F(RenderTool, aSignalRemovesTheTemporaryFilesAndEndsTheProgramAsItWould)
{
    // The input is a pipe nobody writes to, so the program waits with its temporaries made.
    ASSERT_EQ(mkfifo(path("in.mid").c_str(), 0600), 0);
    const std::set<std::string> before = files();
    auto temporaries = [&]
    {
        size_t n = 0;
        for (const std::string& f : files())
            n += f.rfind(".out.mid.", 0) == 0 || f.rfind(".state.bin.", 0) == 0;
        return n;
    };
    for (const int sig : {SIGINT, SIGTERM, SIGHUP})
    {
        const std::string in = path("in.mid"), out = path("out.mid"), state = path("state.bin");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            // As from a terminal, whatever this test runs under.
            for (const int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            execl(BARVOX_RENDER, BARVOX_RENDER, in.c_str(), "-o", out.c_str(), "--save-state",
                  state.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 1000 && temporaries() < 2; ++i)
            usleep(10000);
        EXPECT_EQ(temporaries(), 2u) << "signal " << sig;
        kill(pid, sig);
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 1000 && !ended; ++i)
        {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended)
                usleep(10000);
        }
        if (!ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "signal " << sig << " did not end the program";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "signal " << sig << ", status " << status;
        EXPECT_EQ(files(), before) << "signal " << sig;
    }
}

TEST_F(RenderTool, withoutTheBuildsBundleTheInstalledOneIsUsedAndNamed)
{
    writeMidi("in.mid", {{wheel(0, 0)}});
    const std::string home = path("home");
    const std::string installed = home + "/.vst3/vxm_barvox.vst3";
    const std::string environment = "HOME='" + home + "'";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);

    Run r = run({path("in.mid"), "--dump"}, RENDER_WITHOUT_BUILD_BUNDLE, environment);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.err.find(std::string(GONE_BUNDLE) +
                         ": the build's bundle is gone, and no bundle is installed as " +
                         installed),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

    ASSERT_EQ(mkdir((home + "/.vst3").c_str(), 0700), 0);
    ASSERT_EQ(symlink(BUILT_BUNDLE, installed.c_str()), 0);
    r = run({path("in.mid"), "--dump"}, RENDER_WITHOUT_BUILD_BUNDLE, environment);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("used the installed bundle " + installed + " (the build's " + GONE_BUNDLE +
                         " is gone)"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("control-change 22 127"), std::string::npos) << r.out;

    // With its bundle in place, the build's renderer takes that one.
    r = run({path("in.mid"), "--dump"}, BARVOX_RENDER, environment);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("installed"), std::string::npos) << r.err;
}

// The program in the archives and packages names no build tree: it takes the installed bundle
// without a word, and says so when there is none.
TEST_F(RenderTool, theShippedProgramTakesTheInstalledBundleAndNamesNoBuildTree)
{
    writeMidi("in.mid", {{wheel(0, 0)}});
    const std::string home = path("home");
    const std::string installed = home + "/.vst3/vxm_barvox.vst3";
    const std::string environment = "HOME='" + home + "'";
    ASSERT_EQ(mkdir(home.c_str(), 0700), 0);

    Run r = run({path("in.mid"), "--dump"}, SHIPPED_RENDER, environment);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err, "barvox-render: no bundle is installed as " + installed +
                         " (name one with --bundle)\n");

    ASSERT_EQ(mkdir((home + "/.vst3").c_str(), 0700), 0);
    ASSERT_EQ(symlink(BUILT_BUNDLE, installed.c_str()), 0);
    r = run({path("in.mid"), "--dump"}, SHIPPED_RENDER, environment);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("installed"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("control-change 22 127"), std::string::npos) << r.out;

    r = run({"--help"}, SHIPPED_RENDER);
    EXPECT_NE(r.out.find("(default: ~/.vst3/vxm_barvox.vst3)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(BUILT_BUNDLE), std::string::npos) << r.out;
}

TEST_F(RenderTool, aPipeIsReadAsAFileIsButNoFurtherThanAMidiFileCanReach)
{
    writeMidi("in.mid", {{wheel(0, 0), {480, {0x90, 60, 100}}, {960, {0x80, 60, 0}}}});
    const Track expected = render();
    std::remove(path("out.mid").c_str());
    Run r = runScript("\"$R\" <(cat '" + path("in.mid") + "') -o '" + path("out.mid") + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readMidi("out.mid"), expected);
    const std::set<std::string> before = files();

    struct Case
    {
        const char* what;
        std::string source; // the command whose output the program reads
        const char* message;
    };
    // A header announcing one track, then a chunk of another type of the largest length: what
    // follows it can only be more of the same, so it is read until the bound.
    const std::string endless =
        "{ printf 'MThd\\0\\0\\0\\6\\0\\0\\0\\1\\1\\340XFIL\\377\\377\\377\\377'; "
        "cat /dev/zero; }";
    const Case cases[] = {
        {"zeros", "cat /dev/zero", "not a MIDI file (it does not start with a MThd header)"},
        {"a header and endless chunks", endless,
         "larger than a MIDI file can be (more than 4294967296 bytes)"},
    };
    for (const Case& c : cases)
    {
        r = runScript("\"$R\" <(" + c.source + ") -o '" + path("out.mid") + "'");
        EXPECT_EQ(r.exitCode, 1) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(files(), before) << c.what;
    }
}

TEST_F(RenderTool, aLongSongNeedsMemoryForItsEventsOnlyAndRunningOutIsOneMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // 200 MB of address space: the program and the bundle take about 60 MB, a million notes
    // (two million messages in and out) take 40 MB more; eight million cannot fit.
    const std::string limit = "ulimit -v 200000;";
    writeNotes("in.mid", 1000000);
    Run r = run({path("in.mid"), "-o", path("out.mid")}, BARVOX_RENDER, limit);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The notes pass through, and the writer writes them as they came.
    EXPECT_TRUE(slurp("out.mid") == slurp("in.mid"));

    writeNotes("in.mid", 8000000);
    std::remove(path("out.mid").c_str());
    const std::set<std::string> before = files();
    r = run({path("in.mid"), "-o", path("out.mid")}, BARVOX_RENDER, limit);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("in.mid: out of memory"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(files(), before);
#endif
}

TEST_F(RenderTool, anOutputNameIsFollowedToTheFileItLeadsTo)
{
    writeMidi("in.mid", {{wheel(0, 0), {480, {0x90, 60, 100}}}});
    const Track expected = render();
    const std::string rendered = slurp("out.mid");
    ASSERT_EQ(mkdir(path("elsewhere").c_str(), 0700), 0);
    std::ofstream(path("elsewhere/old.mid")) << "older contents";
    ASSERT_EQ(symlink("elsewhere/old.mid", path("link.mid").c_str()), 0);
    ASSERT_EQ(symlink("link.mid", path("chain.mid").c_str()), 0);
    ASSERT_EQ(symlink("elsewhere/new.mid", path("dangling.mid").c_str()), 0);
    ASSERT_EQ(symlink(path("elsewhere/abs.mid").c_str(), path("absolute.mid").c_str()), 0);

    struct Case
    {
        const char* name;   // given to -o
        const char* target; // where the output goes
    };
    for (const Case c :
         {Case{"link.mid", "elsewhere/old.mid"}, Case{"chain.mid", "elsewhere/old.mid"},
          Case{"dangling.mid", "elsewhere/new.mid"}, Case{"absolute.mid", "elsewhere/abs.mid"}})
    {
        std::ofstream(path("elsewhere/old.mid")) << "older contents";
        const std::set<std::string> before = files();
        const Run r = run({path("in.mid"), "-o", path(c.name)});
        ASSERT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        struct stat st
        {
        };
        EXPECT_TRUE(lstat(path(c.name).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << c.name;
        EXPECT_TRUE(slurp(c.target) == rendered) << c.name;
        EXPECT_EQ(files(), before) << c.name;
        DIR* d = opendir(path("elsewhere").c_str());
        while (dirent* e = d ? readdir(d) : nullptr)
            EXPECT_FALSE(e->d_name[0] == '.' && std::string(e->d_name).size() > 2)
                << "temporary file " << e->d_name << " left for " << c.name;
        if (d)
            closedir(d);
    }

    // A pipe is written into, as a shell's redirection does, not replaced.
    ASSERT_EQ(mkfifo(path("pipe.mid").c_str(), 0600), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0)
    {
        alarm(30);
        execl("/bin/sh", "sh", "-c",
              ("exec cat '" + path("pipe.mid") + "' > '" + path("got.mid") + "'").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    const Run r = run({path("in.mid"), "-o", path("pipe.mid")});
    int status = 0;
    if (r.exitCode != 0)
        kill(reader, SIGKILL);
    waitpid(reader, &status, 0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat st
    {
    };
    EXPECT_TRUE(stat(path("pipe.mid").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(slurp("got.mid") == rendered);
    EXPECT_EQ(readMidi("got.mid"), expected);
}

TEST_F(RenderTool, oneProgramCanWriteTheInputAndStatePipesAndThenReadTheOutputPipe)
{
    writeMidi("in.mid", {{wheel(0, 0), {480, {0x90, 60, 100}}}});
    render({"--a", "012345678", "--save-state", path("state.bin")});
    render({"--state", path("state.bin")});
    const std::string expected = slurp("out.mid");
    for (const char* fifo : {"in.fifo", "state.fifo", "out.fifo"})
        ASSERT_EQ(mkfifo(path(fifo).c_str(), 0600), 0) << fifo;

    // As a script that feeds a command and then reads its answer: one pipe at a time, each open
    // waiting for the other end, so the renderer must read both inputs before it opens the
    // output. A hang is killed and fails.
    const pid_t script = fork();
    ASSERT_GE(script, 0);
    if (script == 0)
    {
        alarm(30);
        const std::string commands = "cat '" + path("in.mid") + "' > '" + path("in.fifo") +
                                     "' && cat '" + path("state.bin") + "' > '" +
                                     path("state.fifo") + "' && exec cat '" + path("out.fifo") +
                                     "' > '" + path("got.mid") + "'";
        execl("/bin/sh", "sh", "-c", commands.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    Run r = run({path("in.fifo"), "--state", path("state.fifo"), "-o", path("out.fifo")},
                BARVOX_RENDER, "timeout -s KILL 30");
    if (r.exitCode != 0)
        kill(script, SIGKILL);
    int status = 0;
    waitpid(script, &status, 0);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(slurp("got.mid") == expected);

    // A render that gives up before it opens the output pipe still shows a reader the end: a
    // writer has come and gone (POLLHUP), where otherwise a blocking reader would wait for ever.
    const int reader = open(path("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::ofstream(path("bad.mid")) << "not MIDI";
    r = run({path("bad.mid"), "-o", path("out.fifo")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("bad.mid: not a MIDI file"), std::string::npos) << r.err;
    pollfd end{reader, POLLIN, 0};
    EXPECT_EQ(poll(&end, 1, 0), 1);
    EXPECT_TRUE(end.revents & POLLHUP) << end.revents;
    close(reader);
}

TEST_F(RenderTool, aReplacedOutputKeepsItsFilesModeAndOwnerAndANewOneFollowsTheUmask)
{
    writeMidi("in.mid", {{wheel(0, 0)}});
    render();
    const std::string rendered = slurp("out.mid");
    ASSERT_EQ(mkdir(path("elsewhere").c_str(), 0700), 0);
    ASSERT_EQ(symlink("elsewhere/target.mid", path("link.mid").c_str()), 0);
    auto octal = [](unsigned mode)
    {
        std::ostringstream o;
        o << std::oct << mode;
        return o.str();
    };
    struct Case
    {
        const char* what;
        const char* option; // -o, or --save-state beside --dump
        const char* name;   // given to it
        const char* file;   // where the output goes
        mode_t before;      // 0 where no file is there yet
        const char* umask;
        mode_t after;
        bool theirs; // the file belongs to user 1, group 1
    };
    const Case cases[] = {
        {"a new output", "-o", "new.mid", "new.mid", 0, "027", 0640, false},
        {"a new state", "--save-state", "new.bin", "new.bin", 0, "077", 0600, false},
        {"an output of mode 600", "-o", "p.mid", "p.mid", 0600, "022", 0600, false},
        {"a state of mode 640", "--save-state", "s.bin", "s.bin", 0640, "002", 0640, false},
        {"through a link", "-o", "link.mid", "elsewhere/target.mid", 0604, "022", 0604, false},
        {"another user's output", "-o", "theirs.mid", "theirs.mid", 0664, "077", 0664, true},
    };
    for (const Case& c : cases)
    {
        // Only root can give a file away, and keep another user's owner.
        if (c.theirs && geteuid() != 0)
            continue;
        const std::string file = path(c.file);
        if (c.before)
        {
            std::ofstream(file) << "older contents";
            ASSERT_EQ(chmod(file.c_str(), c.before), 0);
            if (c.theirs)
            {
                ASSERT_EQ(chown(file.c_str(), 1, 1), 0);
            }
        }
        const bool midi = std::string(c.option) == "-o";
        const std::vector<std::string> args =
            midi ? std::vector<std::string>{path("in.mid"), "-o", path(c.name)}
                 : std::vector<std::string>{path("in.mid"), "--dump", "--save-state", path(c.name)};
        const Run r = run(args, BARVOX_RENDER, std::string("umask ") + c.umask + ";");
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        struct stat st
        {
        };
        ASSERT_EQ(stat(file.c_str(), &st), 0) << c.what;
        EXPECT_EQ(octal(st.st_mode & 07777), octal(c.after)) << c.what;
        if (c.theirs)
        {
            EXPECT_TRUE(st.st_uid == 1 && st.st_gid == 1) << c.what;
        }
        if (midi)
        {
            EXPECT_TRUE(slurp(c.file) == rendered) << c.what;
        }
    }
    struct stat st
    {
    };
    EXPECT_TRUE(lstat(path("link.mid").c_str(), &st) == 0 && S_ISLNK(st.st_mode));

    // A hard-linked output: the name given gets a new file with the old one's mode, the other
    // name keeps the old file.
    std::ofstream(path("first.mid")) << "older contents";
    ASSERT_EQ(chmod(path("first.mid").c_str(), 0600), 0);
    ASSERT_EQ(link(path("first.mid").c_str(), path("second.mid").c_str()), 0);
    const Run r = run({path("in.mid"), "-o", path("first.mid")}, BARVOX_RENDER, "umask 022;");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct stat first
    {
    }, second{};
    ASSERT_EQ(stat(path("first.mid").c_str(), &first), 0);
    ASSERT_EQ(stat(path("second.mid").c_str(), &second), 0);
    EXPECT_EQ(octal(first.st_mode & 07777), "600");
    EXPECT_EQ(first.st_nlink, 1u);
    EXPECT_EQ(second.st_nlink, 1u);
    EXPECT_TRUE(slurp("first.mid") == rendered);
    EXPECT_EQ(slurp("second.mid"), "older contents");

    for (const std::string& f : files())
        EXPECT_NE(f[0], '.') << "temporary file " << f << " left";
}

TEST_F(RenderTool, aDumpThatCannotBeWrittenFailsWithOneMessageAndLeavesNoState)
{
    // Enough events that the dump outgrows a pipe's buffer.
    Track input;
    for (int t = 0; t < 4000; ++t)
        input.push_back({t, {0x90, uint8_t(t % 128), 100}});
    writeMidi("in.mid", {input});
    const std::set<std::string> before = files();
    const std::string args =
        "'" + path("in.mid") + "' --dump --save-state '" + path("state.bin") + "'";

    Run r = runScript("\"$R\" " + args + " >/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("standard output: cannot write the events: No space left on device"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(files(), before);

    // A reader that goes away ends the program by SIGPIPE, as it ends other programs.
    r = runScript("\"$R\" " + args + " | head -c 10 >/dev/null; echo \"${PIPESTATUS[0]}\"");
    EXPECT_EQ(r.out, std::to_string(128 + SIGPIPE) + "\n") << r.err;
    EXPECT_EQ(files(), before);
}

TEST_F(RenderTool, theHelpNamesTheSettingOptionsAndEveryPreset)
{
    const Run r = run({"--help"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* text : {"--morph-cc N", "--morph-channel N", "--morph-mode crossfade|switch",
                             "--send-edits [off|on]", "--drawbar-values normal|inverted",
                             "A hard-linked output is replaced by a",
                             "\"B-3 X\", \"VB3-II\", \"Blue 3\", \"B-3 V\"", "\"setBfree\""})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

TEST_F(RenderTool, versionIsTheProjectsVersion)
{
    const Run r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "barvox-render " MFK_PROJECT_VERSION "\n");
}

TEST_F(RenderTool, badInputFailsWithOneMessageAndLeavesNoOutputFile)
{
    writeMidi("good.mid", {{wheel(0, 0), {480, {0x90, 60, 100}}, {960, {0x80, 60, 0}}}});
    const std::string good = slurp("good.mid");
    std::ofstream(path("cut.mid"), std::ios::binary) << good.substr(0, good.size() - 7);
    // A header whose length runs past the end of the file leaves nothing to read after it.
    std::string longHeader = good;
    longHeader.replace(4, 4, std::string("\x00\x00\x4D\x06", 4));
    std::ofstream(path("longheader.mid"), std::ios::binary) << longHeader;
    std::ofstream(path("text.mid"), std::ios::binary) << "these are not MIDI bytes\n";
    writeRaw("nostatus.mid", {{0x00, 0x3C, 0x40}});
    writeRaw("f4.mid", {{0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}});
    writeRaw("twotracks.mid", {{0x00, 0xFF, 0x2F, 0x00}}, 2);
    std::ofstream(path("empty.mid"), std::ios::binary);
    std::ofstream(path("state.bin"), std::ios::binary) << "MFKS";
    ASSERT_EQ(
        std::system(("mkdir -p '" + path("fake.vst3/Contents/x86_64-linux") + "' && echo x > '" +
                     path("fake.vst3/Contents/x86_64-linux/fake.so") + "'")
                        .c_str()),
        0);
    // Other names of the input, and a folder.
    ASSERT_EQ(symlink("good.mid", path("link.mid").c_str()), 0);
    ASSERT_EQ(link(path("good.mid").c_str(), path("hard.mid").c_str()), 0);
    ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
    const std::set<std::string> before = files();

    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    const std::string out = path("out.mid");
    const Case cases[] = {
        {{path("missing.mid"), "-o", out}, "missing.mid: cannot open: No such file"},
        {{path("cut.mid"), "-o", out}, "cut.mid: truncated MIDI file"},
        {{path("longheader.mid"), "-o", out}, "longheader.mid: truncated MIDI file"},
        {{path("nostatus.mid"), "-o", out},
         "nostatus.mid: damaged MIDI file (track 1: a data byte"},
        {{path("f4.mid"), "-o", out},
         "f4.mid: damaged MIDI file (track 1: unknown status byte 244"},
        {{path("twotracks.mid"), "-o", out}, "the header announces 2 tracks, the file holds 1"},
        {{path("text.mid"), "-o", out}, "text.mid: not a MIDI file"},
        {{path("empty.mid"), "-o", out}, "empty.mid: not a MIDI file"},
        {{path("good.mid"), "-o", out, "--preset", "B-3"}, "unknown preset"},
        {{path("good.mid"), "-o", out, "--preset", "setbfree"},
         "--preset 'setbfree': unknown preset; the presets are \"B-3 X\", \"VB3-II\", "
         "\"Blue 3\", \"B-3 V\", \"setBfree\""},
        {{path("good.mid"), "-o", out, "--preset", "setBfree", "--range-starts",
          "8,24,40,56,72,88,104,120"},
         "give either --preset or --range-starts, not both"},
        {{path("good.mid"), "-o", out, "--morph-cc", "128"},
         "--morph-cc '128': \"Morph CC\" is a number 0..127"},
        {{path("good.mid"), "-o", out, "--morph-cc=123"},
         "--morph-cc '123': \"Morph CC\" cannot be 123: controllers 120..127 are channel mode "
         "messages"},
        {{path("good.mid"), "-o", out, "--morph-channel", "0"},
         "--morph-channel '0': \"Morph channel\" is a number 1..16"},
        {{path("good.mid"), "-o", out, "--morph-mode", "Switch"},
         "--morph-mode 'Switch': \"Morph mode\" is crossfade or switch"},
        {{path("good.mid"), "-o", out, "--drawbar-values", "127"},
         "--drawbar-values '127': \"Drawbar values\" is normal or inverted"},
        {{path("good.mid"), "-o", out, "--send-edits=yes"},
         "--send-edits 'yes': \"Send edits at once\" is off or on"},
        {{path("good.mid"), "-o", out, "--morph-mode"}, "--morph-mode needs a value"},
        {{path("good.mid"), "-o", out, "--input-ccs", "12,13"},
         "--input-ccs '12,13': give 9 values separated by commas"},
        {{path("good.mid"), "-o", out, "--input-ccs", "1,2,3,4,5,6,7,8,9,10"},
         "--input-ccs '1,2,3,4,5,6,7,8,9,10': more than 9 values"},
        {{path("good.mid"), "-o", out, "--input-ccs", "1,2,3,4,5,6,7,8,121"},
         "--input-ccs '1,2,3,4,5,6,7,8,121': \"Input CC 1'\" cannot be 121"},
        {{path("good.mid"), "-o", out, "--caught", "hear"},
         "--caught 'hear': \"Caught drawbars\" is show or play"},
        {{path("good.mid"), "-o", out, "--a", "88800000"}, "--a '88800000': a registration"},
        {{path("good.mid"), "-o", out, "--b", "888888889"}, "--b '888888889': a registration"},
        {{path("good.mid"), "-o", out, "--bundle", dir}, "not a VST 3 bundle"},
        {{path("good.mid"), "-o", out, "--bundle", path("fake.vst3")},
         "not a loadable VST 3 bundle"},
        {{path("good.mid"), "-o", out, "--bundle", EMPTY_BUNDLE},
         "the bundle's factory has no \"vxm Barvox\" processor class"},
        {{path("good.mid"), "-o", out, "--state", path("state.bin")}, "not a processor state"},
        {{path("good.mid"), "-o", path("no/such/folder/out.mid")}, "cannot create"},
        {{path("good.mid"), "-o", out, "--range-starts", "1,2,3"}, "--range-starts '1,2,3'"},
        {{path("good.mid"), "-o", out, "--rate", "0"}, "--rate '0'"},
        {{path("good.mid"), "-o", out, "--frobnicate"}, "unknown option '--frobnicate'"},
        {{path("good.mid")}, "no output given"},
        {{path("folder"), "-o", out}, "folder: is a directory, not a file"},
        {{"/dev/zero", "-o", out}, "/dev/zero: is a device, not a file"},
        {{path("good.mid"), "-o", path("folder")}, "folder: is a directory, not a file"},
        {{path("good.mid"), "-o", path("good.mid")}, "good.mid: the same file as the input"},
        {{path("good.mid"), "-o", dir + "/./good.mid"}, "the same file as the input"},
        {{path("good.mid"), "-o", path("link.mid")}, "link.mid: the same file as the input"},
        {{path("good.mid"), "-o", path("hard.mid")}, "hard.mid: the same file as the input"},
        {{path("link.mid"), "--dump", "--save-state", path("hard.mid")},
         "hard.mid: the same file as the input"},
        {{path("good.mid"), "-o", out, "--save-state", dir + "//out.mid"},
         "the same file as the output"},
        {{path("good.mid"), "-o", path("state.bin"), "--state", path("state.bin")},
         "state.bin: the same file as the state"},
    };
    for (const Case& c : cases)
    {
        const Run r = run(c.args);
        EXPECT_NE(r.exitCode, 0) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << "stderr: " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(files(), before) << c.message; // no output, no temporary file
    }
    EXPECT_EQ(slurp("good.mid"), good);
    struct stat st
    {
    };
    EXPECT_TRUE(lstat(path("link.mid").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
}

} // namespace
