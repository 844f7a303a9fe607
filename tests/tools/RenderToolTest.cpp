// barvox-render run as a user runs it: MIDI files generated here with libsmf, the program and the
// built bundle in a child process, the output file read back with libsmf.
#include <glib.h> // before smf.h, which includes it inside extern "C"
#include <smf.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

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
    void writeRaw(const std::string& name, const std::vector<Bytes>& tracks, int announced = 0)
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
        be(f, 480, 2);
        for (const Bytes& t : tracks)
        {
            f += "MTrk";
            be(f, uint32_t(t.size()), 4);
            f.append(t.begin(), t.end());
        }
        std::ofstream(path(name), std::ios::binary) << f;
    }

    struct Run
    {
        int exitCode;
        std::string out, err;
    };

    Run run(const std::vector<std::string>& args)
    {
        std::string cmd = "'" BARVOX_RENDER "'";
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

    std::string slurp(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

TEST_F(RenderTool, theSummaryCountsEventsInOutAndDrawbarControllers)
{
    writeMidi("in.mid", {{wheel(0, 0), {10, {0x90, 60, 1}}, wheel(20, 127)}});
    const Run r = run({path("in.mid"), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("3 events in, 16 events out, 15 drawbar controllers sent"),
              std::string::npos)
        << r.err;
}

TEST_F(RenderTool, aBlockOfferedMoreThanThePluginTakesIsReportedNotHidden)
{
    // Within one 512-sample block at the start, then one more block of quiet: 1100 notes, too
    // many to take in; 200 wheel messages swinging 0..127, which take 1203 drawbar controllers
    // to send, too many to send.
    Track notes, wheels;
    for (int i = 0; i < 1100; ++i)
        notes.push_back({0, {0x90, static_cast<uint8_t>(i % 128), 100}});
    for (int i = 0; i < 200; ++i)
        wheels.push_back(wheel(0, i % 2 ? 127 : 0));
    for (Track* t : {&notes, &wheels})
    {
        t->push_back({960, {0x80, 60, 0}});
        writeMidi("dense.mid", {*t});
        const Run crowded = run({path("dense.mid"), "--dump"});
        ASSERT_EQ(crowded.exitCode, 0) << crowded.err;
        EXPECT_NE(crowded.err.find("warning: 1 blocks carried more than 992 messages"),
                  std::string::npos)
            << crowded.err;
    }

    writeMidi("sparse.mid", {{wheel(0, 0), {480, {0x90, 60, 100}}}});
    const Run quiet = run({path("sparse.mid"), "--dump"});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("warning"), std::string::npos) << quiet.err;
}

TEST_F(RenderTool, badInputFailsWithOneMessageAndLeavesNoOutputFile)
{
    writeMidi("good.mid", {{wheel(0, 0), {480, {0x90, 60, 100}}, {960, {0x80, 60, 0}}}});
    const std::string good = slurp("good.mid");
    std::ofstream(path("cut.mid"), std::ios::binary) << good.substr(0, good.size() - 7);
    std::ofstream(path("text.mid"), std::ios::binary) << "these are not MIDI bytes\n";
    writeRaw("nostatus.mid", {{0x00, 0x3C, 0x40}});
    writeRaw("f4.mid", {{0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}});
    writeRaw("twotracks.mid", {{0x00, 0xFF, 0x2F, 0x00}}, 2);
    std::ofstream(path("empty.mid"), std::ios::binary);
    std::ofstream(path("state.bin"), std::ios::binary) << "MFKS";
    std::system(("mkdir -p '" + path("fake.vst3/Contents/x86_64-linux") + "' && echo x > '" +
                 path("fake.vst3/Contents/x86_64-linux/fake.so") + "'")
                    .c_str());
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
        {{path("nostatus.mid"), "-o", out},
         "nostatus.mid: damaged MIDI file (track 1: a data byte"},
        {{path("f4.mid"), "-o", out},
         "f4.mid: damaged MIDI file (track 1: unknown status byte 244"},
        {{path("twotracks.mid"), "-o", out}, "the header announces 2 tracks, the file holds 1"},
        {{path("text.mid"), "-o", out}, "text.mid: not a MIDI file"},
        {{path("empty.mid"), "-o", out}, "empty.mid: not a MIDI file"},
        {{path("good.mid"), "-o", out, "--preset", "B-3"}, "unknown preset"},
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
}

} // namespace
