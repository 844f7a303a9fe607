// vxm-barvox against the test run's private JACK server: what it sends for MIDI at exact frames
// is what barvox-render makes of the same events, frame for frame and in the same period; its
// state on disk; a start without a display; what it refuses; connections made again; the
// session manager's protocol; and a period on JACK's own thread touching no heap and no lock.
#include "JackClient.h"
#include "JackTestSupport.h"
#include "MidiSong.h"
#include "StateFile.h"
#include "TempoMap.h"

#include "formats/common/Instance.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <jack/midiport.h>
#include <lo/lo.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <thread>

using namespace vxm::barvox::jack;
using namespace vxm::barvox::jack::test;

namespace
{

constexpr int64_t kPeriod = 256; // the test command's server runs periods of 256 at 48 kHz

#define REQUIRE_SERVER()                                                                           \
    if (testServer().empty())                                                                      \
    GTEST_SKIP() << "no JACK_DEFAULT_SERVER: the test command starts a private jackd"

bool eventually(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

size_t lines(const std::string& text)
{
    return count(text, "\n");
}

// The input of a render case, as frames from the start.
struct RenderCase
{
    const char* name;
    std::vector<std::string> stateOptions; // barvox-render's options for the state
    std::vector<Timed> (*events)();
};

std::vector<Timed> demoEvents()
{
    // The demo file at 48 kHz, each message at the frame barvox-render plays it on.
    vxm::barvox::render::MidiSong song;
    std::string error;
    EXPECT_TRUE(vxm::barvox::render::readMidiSong(BARVOX_DEMO_MIDI, song, error)) << error;
    const vxm::barvox::render::TempoMap tempo(song.pulsesPerQuarter, 48000, song.tempo);
    std::vector<Timed> out;
    for (const auto& m : song.messages)
        out.push_back({tempo.sampleAt(m.pulse) + 100, Bytes(m.bytes, m.bytes + m.size())});
    return out;
}

// Wheel moves, notes, pitch bend, other controllers and drawbar controllers to catch, at random
// frames over about two seconds, several on one frame now and then.
std::vector<Timed> randomStream(uint8_t morphCc)
{
    std::mt19937 random(25);
    std::vector<Timed> out;
    int64_t frame = 100;
    for (int i = 0; i < 600; ++i)
    {
        frame += random() % 3 == 0 ? 0 : 1 + random() % 300;
        const auto value = static_cast<uint8_t>(random() % 128);
        switch (random() % 6)
        {
        case 0:
        case 1:
        case 2:
            out.push_back({frame, {0xB0, morphCc, value}});
            break;
        case 3:
            out.push_back({frame,
                           {static_cast<uint8_t>(0x90 | random() % 2),
                            static_cast<uint8_t>(48 + random() % 24),
                            static_cast<uint8_t>(value % 2 ? value : 0)}});
            break;
        case 4:
            out.push_back({frame, {0xE0, value, static_cast<uint8_t>(random() % 128)}});
            break;
        default:
            out.push_back({frame, {0xB0, static_cast<uint8_t>(20 + random() % 60), value}});
            break;
        }
    }
    return out;
}

std::vector<Timed> wheelStream()
{
    return randomStream(1);
}
std::vector<Timed> pedalStream()
{
    return randomStream(11);
}

std::string randomRegistration(std::mt19937& random)
{
    std::string digits;
    for (int i = 0; i < 9; ++i)
        digits += static_cast<char>('0' + random() % 9);
    return digits;
}

const std::vector<RenderCase>& renderCases()
{
    static std::mt19937 random(7);
    static const std::string a = randomRegistration(random), b = randomRegistration(random);
    static const std::vector<RenderCase> cases = {
        {"demo", {}, demoEvents},
        {"randomRegistration", {"--a", a, "--b", b, "--first-cc", "30"}, wheelStream},
        {"newSettings",
         {"--a", b, "--b", a, "--preset", "setBfree", "--morph-cc", "11", "--morph-mode", "switch",
          "--send-edits", "on"},
         pedalStream},
    };
    return cases;
}

class JackAgainstRender : public testing::TestWithParam<RenderCase>
{
};

} // namespace

TEST_P(JackAgainstRender, sendsWhatTheRendererSendsAtTheSameFrameInTheSamePeriod)
{
    REQUIRE_SERVER();
    const RenderCase& c = GetParam();
    const std::string dir = makeTempFolder();
    const std::string empty = dir + "/empty.mid", input = dir + "/input.mid",
                      rendered = dir + "/rendered.mid", state = dir + "/state";
    writeFrameFile(empty, {});
    std::vector<std::string> make = {empty, "--dump", "--save-state", state};
    make.insert(make.end(), c.stateOptions.begin(), c.stateOptions.end());
    ASSERT_EQ(runRender(make), 0);
    const std::vector<Timed> events = c.events();
    ASSERT_FALSE(events.empty());
    writeFrameFile(input, events);
    ASSERT_EQ(runRender({input, "-o", rendered, "--state", state, "--rate", "48000", "--block",
                         std::to_string(kPeriod)}),
              0);
    const std::vector<Timed> expected = readMidiFile(rendered);
    ASSERT_FALSE(expected.empty());

    // The program gets a copy of the state: it saves its own when it quits.
    const std::string own = dir + "/own-state";
    const std::vector<uint8_t> stateBytes = readBytes(state);
    std::ofstream(own, std::ios::binary)
        .write(reinterpret_cast<const char*>(stateBytes.data()),
               static_cast<std::streamsize>(stateBytes.size()));
    Probe probe(uniqueName("render"));
    ASSERT_TRUE(probe.ok());
    ASSERT_EQ(probe.periodSize(), kPeriod);
    Program program({"--no-gui", "--name", uniqueName("barvox"), "--state", own, "--connect-in",
                     probe.senderPort(), "--connect-out", probe.recorderPort()});
    ASSERT_TRUE(eventually([&] { return probe.senderConnected() && probe.recorderConnected(); }))
        << program.errorOutput();
    const int64_t start = probe.send(events);
    ASSERT_GE(start, 0);
    ASSERT_TRUE(probe.waitSent(4 * kPeriod, 120000));
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(10000), 0) << program.errorOutput();

    // What it sends by itself (the registration, with edits sent at once) goes out in its
    // first period, at the frame the renderer gives it in its first block; everything else at
    // the frame of the message that caused it.
    const int64_t firstInput = events.front().first;
    std::vector<Timed> unprompted, prompted, expectedUnprompted, expectedPrompted;
    for (const auto& [frame, bytes] : probe.recorded())
        (frame < start ? unprompted : prompted)
            .push_back({frame < start ? frame % kPeriod : frame - start, bytes});
    for (const auto& [tick, bytes] : expected)
        (tick < firstInput ? expectedUnprompted : expectedPrompted).push_back({tick, bytes});
    EXPECT_EQ(unprompted, expectedUnprompted);
    EXPECT_EQ(prompted, expectedPrompted);
    EXPECT_EQ(prompted.size() + unprompted.size(), expected.size())
        << probe.describe() << "; the program said: " << program.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Cases, JackAgainstRender, testing::ValuesIn(renderCases()),
                         [](const testing::TestParamInfo<RenderCase>& info)
                         { return std::string(info.param.name); });

TEST(JackStandalone, keepsItsStateWhereBarvoxRenderReadsItAndSetsADamagedFileAside)
{
    REQUIRE_SERVER();
    const std::string dir = makeTempFolder();
    const std::string empty = dir + "/empty.mid", defaults = dir + "/defaults";
    writeFrameFile(empty, {});
    ASSERT_EQ(runRender({empty, "--dump", "--save-state", defaults}), 0);

    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> prepare;
        const char* line; // what standard error says, "" for nothing
    };
    const Case cases[] = {
        {"a first start", [](const std::string&) {}, ""},
        {"a damaged file",
         [](const std::string& path) { std::ofstream(path) << "not a state at all"; },
         "not a saved state; kept as "},
        {"a folder in its place", [](const std::string& path) { ::mkdir(path.c_str(), 0755); },
         "not a file; kept as "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string home = makeTempFolder();
        const std::string path = home + "/.config/vxm/barvox/state";
        ASSERT_EQ(::system(("mkdir -p " + home + "/.config/vxm/barvox").c_str()), 0);
        c.prepare(path);
        const std::vector<uint8_t> before = readBytes(path);
        Program program({"--no-gui", "--name", uniqueName("state")},
                        {"HOME=" + home, "XDG_CONFIG_HOME="});
        ASSERT_TRUE(program.waitForOutput("running without the editor", 10000))
            << program.errorOutput();
        program.signal(SIGINT);
        ASSERT_EQ(program.wait(10000), 0) << program.errorOutput();
        const std::string err = program.errorOutput();
        EXPECT_EQ(readBytes(path), readBytes(defaults)) << err;
        EXPECT_EQ(runRender({empty, "--dump", "--state", path}), 0);
        const std::vector<uint8_t> editor = readBytes(editorStatePath(path));
        ASSERT_EQ(editor.size(), 16u);
        EXPECT_EQ(std::string(editor.begin(), editor.begin() + 4), "KFUI");
        if (c.line[0])
        {
            EXPECT_EQ(count(err, c.line), 1u) << err;
            EXPECT_EQ(lines(err), 2u) << err; // and the one of running without the editor
            // The damaged file is where the line says, as it was.
            const size_t at = err.find(c.line) + std::strlen(c.line);
            const std::string aside = err.substr(at, err.find(',', at) - at);
            struct stat st
            {
            };
            ASSERT_EQ(::lstat(aside.c_str(), &st), 0) << aside;
            EXPECT_EQ(readBytes(aside), before);
        }
        else
            EXPECT_EQ(lines(err), 1u) << err;
    }
}

TEST(JackStandalone, runsWithoutTheEditorAndSaysWhyOnce)
{
    REQUIRE_SERVER();
    const std::string home = makeTempFolder();
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"DISPLAY="}, "running without the editor (DISPLAY is not set)"},
        {{"DISPLAY=:4093.7"}, "running without the editor (cannot open the display :4093.7)"},
    };
    for (const auto& [env, line] : cases)
    {
        std::vector<std::string> all = env;
        all.push_back("HOME=" + home);
        Program program({"--name", uniqueName("headless")}, all);
        ASSERT_TRUE(program.waitForOutput(line, 10000)) << program.errorOutput();
        EXPECT_TRUE(program.running());
        program.signal(SIGTERM);
        EXPECT_EQ(program.wait(10000), 0);
        EXPECT_EQ(program.errorOutput(), std::string("vxm-barvox: ") + line + "\n");
    }
}

TEST(JackStandalone, saysInOneLineWhatKeepsItFromRunning)
{
    REQUIRE_SERVER();
    const std::string home = makeTempFolder();
    // A client refused for its name leaves JACK 2's server waiting on it now and then: the name
    // is taken on a server of the test's own.
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    jack_status_t status{};
    jack_client_t* holder =
        jack_client_open("held", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                         &status, server.name().c_str());
    ASSERT_NE(holder, nullptr);
    const std::string absent = "barvox-absent-" + std::to_string(::getpid());
    struct Case
    {
        std::vector<std::string> args, env;
        std::string line;
    };
    const Case cases[] = {
        {{"--no-gui"},
         {"JACK_DEFAULT_SERVER=" + absent},
         "no JACK server \"" + absent + "\" is running"},
        {{"--no-gui", "--name", "held"},
         {"JACK_DEFAULT_SERVER=" + server.name()},
         "the JACK client name \"held\" is taken by another client; choose another with --name"},
        {{"--no-gui", "--frobnicate"}, {}, "unknown option --frobnicate"},
        {{"--no-gui", "--connect-in"}, {}, "--connect-in needs a value"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::vector<std::string> env = c.env;
        env.push_back("HOME=" + home);
        Program program(c.args, env);
        EXPECT_EQ(program.wait(10000), 1);
        const std::string err = program.errorOutput();
        EXPECT_EQ(count(err, c.line), 1u) << err;
        EXPECT_EQ(lines(err), 1u) << err;
    }
    jack_client_close(holder);
}

TEST(JackStandalone, connectsNamedPortsWhenTheyAppearAndAgainWhenTheyComeBack)
{
    REQUIRE_SERVER();
    const std::string home = makeTempFolder();
    const std::string name = uniqueName("later");
    Program program({"--no-gui", "--name", uniqueName("reconnect"), "--connect-in",
                     name + "-send:out", "--connect-out", name + "-record:in"},
                    {"HOME=" + home});
    ASSERT_TRUE(program.waitForOutput("connecting it when it appears", 10000));
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Probe probe(name);
        ASSERT_TRUE(probe.ok());
        ASSERT_TRUE(
            eventually([&] { return probe.senderConnected() && probe.recorderConnected(); }))
            << program.errorOutput();
        const int64_t start = probe.send({{10, {0x90, 60, 100}}});
        ASSERT_TRUE(probe.waitSent(2 * kPeriod, 10000));
        EXPECT_EQ(probe.recorded(), (std::vector<Timed>{{start + 10, {0x90, 60, 100}}}));
    }
    ASSERT_TRUE(program.waitForOutput("record:in\" went away", 10000)) << program.errorOutput();
    EXPECT_TRUE(program.running());
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(10000), 0);
    const std::string err = program.errorOutput();
    EXPECT_EQ(count(err, "(yet): connecting it when it appears"), 2u) << err;
    EXPECT_EQ(count(err, "connected"), 4u) << err;
    EXPECT_EQ(count(err, "went away: connecting it again when it comes back"), 4u) << err;
    EXPECT_EQ(lines(err), 2u + 4u + 4u + 1u) << err; // and the one of running without the editor
}

namespace
{

// A session manager of the test's own, on a private UDP port of this machine.
struct FakeSession
{
    lo_server server = lo_server_new_with_proto(nullptr, LO_UDP, nullptr);
    lo_address client = nullptr;
    std::vector<std::string> received; // path, then the string arguments, space-separated

    ~FakeSession()
    {
        if (client)
            lo_address_free(client);
        lo_server_free(server);
    }
    std::string url() const
    {
        char* u = lo_server_get_url(server);
        std::string s = u;
        std::free(u);
        return s;
    }
    static int onAny(const char* path, const char* types, lo_arg** argv, int argc,
                     lo_message message, void* self)
    {
        auto* s = static_cast<FakeSession*>(self);
        std::string line = path;
        for (int i = 0; i < argc; ++i)
            if (types[i] == 's')
                line += std::string(" ") + reinterpret_cast<const char*>(argv[i]);
        s->received.push_back(line);
        if (!s->client)
        {
            lo_address from = lo_message_get_source(message);
            s->client = lo_address_new(lo_address_get_hostname(from), lo_address_get_port(from));
        }
        return 0;
    }
    bool waitFor(const std::string& start, int timeoutMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until)
        {
            for (const std::string& r : received)
                if (r.rfind(start, 0) == 0)
                    return true;
            lo_server_recv_noblock(server, 20);
        }
        return false;
    }
};

} // namespace

TEST(JackStandalone, followsTheSessionManager)
{
    REQUIRE_SERVER();
    FakeSession session;
    ASSERT_NE(session.server, nullptr);
    lo_server_add_method(session.server, nullptr, nullptr, FakeSession::onAny, &session);
    const std::string home = makeTempFolder(), sessionDir = makeTempFolder();
    const std::string clientId = uniqueName("nXQWE");
    Program program({"--no-gui"}, {"HOME=" + home, "NSM_URL=" + session.url()});
    ASSERT_TRUE(session.waitFor("/nsm/server/announce")) << program.errorOutput();
    EXPECT_EQ(session.received.front(), "/nsm/server/announce vxm Barvox :dirty: vxm-barvox");
    lo_send_from(session.client, session.server, LO_TT_IMMEDIATE, "/reply", "ssss",
                 "/nsm/server/announce", "welcome", "fake", ":server-control:");
    const std::string path = sessionDir + "/vxm Barvox." + clientId;
    lo_send_from(session.client, session.server, LO_TT_IMMEDIATE, "/nsm/client/open", "sss",
                 path.c_str(), "session", clientId.c_str());
    ASSERT_TRUE(session.waitFor("/reply /nsm/client/open")) << program.errorOutput();

    // The session names the JACK client.
    Probe probe(uniqueName("session"));
    ASSERT_TRUE(eventually(
        [&]
        {
            jack_status_t status{};
            jack_client_t* c = jack_client_open("nsm-look", JackNoStartServer, &status);
            if (!c)
                return false;
            const bool there = jack_port_by_name(c, (clientId + ":midi_in").c_str()) != nullptr;
            jack_client_close(c);
            return there;
        }));

    // The session's save writes the state into its folder, and nothing into the user's own.
    lo_send_from(session.client, session.server, LO_TT_IMMEDIATE, "/nsm/client/save", "");
    ASSERT_TRUE(session.waitFor("/reply /nsm/client/save")) << program.errorOutput();
    EXPECT_EQ(readBytes(path + "/state").size() > 0, true);
    EXPECT_EQ(readBytes(editorStatePath(path + "/state")).size(), 16u);
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(10000), 0) << program.errorOutput();
    struct stat st
    {
    };
    EXPECT_NE(::stat((home + "/.config/vxm/barvox/state").c_str(), &st), 0);
}

namespace
{

struct Observed
{
    JackClient* client;
    std::atomic<int> periods{0};
    std::atomic<size_t> allocations{0}, frees{0}, locks{0};
};

int observedPeriod(jack_nframes_t frames, void* arg)
{
    auto* o = static_cast<Observed*>(arg);
    mfk::test::RealtimeCounts counts;
    {
        mfk::test::RealtimeScope scope;
        o->client->period(frames);
        counts = scope.counts();
    }
    // The first periods run the processor's first-block work and JACK's own warm-up.
    if (o->periods.fetch_add(1) >= 4)
    {
        o->allocations += counts.allocations;
        o->frees += counts.deallocations;
        o->locks += counts.locks;
    }
    return 0;
}

} // namespace

TEST(JackStandalone, aPeriodOnJacksThreadAllocatesAndLocksNothing)
{
    REQUIRE_SERVER();
    mfk::format::Instance instance;
    std::string error;
    ASSERT_TRUE(instance.open(mfk::format::Instance::kBoth, error)) << error;
    JackClient client;
    ASSERT_EQ(client.open(uniqueName("rt"), error), JackClient::OpenResult::Opened) << error;
    ASSERT_TRUE(instance.start(client.sampleRate(), JackClient::kMaxFrames, error)) << error;
    // The face's own period, watched on the thread JACK runs it on.
    Observed observed{&client};
    jack_set_process_callback(client.handle(), observedPeriod, &observed);
    ASSERT_TRUE(client.activate(instance.processor(), error)) << error;
    client.driver()->setMidiMap(instance.askMidiMapping());
    Probe probe(uniqueName("rt-probe"));
    ASSERT_TRUE(probe.ok());
    client.keepConnected({probe.senderPort()}, {probe.recorderPort()});
    client.release();
    // The bench's typical load in every period: 16 wheel swings and 8 notes; and edits.
    std::vector<Timed> load;
    for (int p = 0; p < 40; ++p)
    {
        for (int i = 0; i < 16; ++i)
            load.push_back(
                {p * kPeriod + i * 16, {0xB0, 1, static_cast<uint8_t>(i % 2 ? 127 : 0)}});
        for (int i = 0; i < 8; ++i)
        {
            load.push_back({p * kPeriod + i * 32, {0x90, static_cast<uint8_t>(60 + i), 90}});
            load.push_back({p * kPeriod + i * 32 + 20, {0x80, static_cast<uint8_t>(60 + i), 0}});
        }
    }
    std::stable_sort(load.begin(), load.end(),
                     [](const Timed& a, const Timed& b) { return a.first < b.first; });
    probe.send(load);
    for (int i = 0; i < 20; ++i)
        client.post({static_cast<Steinberg::Vst::ParamID>(100 + i % 9), (i % 9) / 8.0});
    ASSERT_TRUE(probe.waitSent(2 * kPeriod, 20000));
    client.drain([](const ParamValue&) {});
    jack_deactivate(client.handle());
    EXPECT_GT(observed.periods.load(), 40);
    EXPECT_GT(probe.recorded().size(), 40u * 8u * 2u);
    EXPECT_EQ(observed.allocations.load(), 0u);
    EXPECT_EQ(observed.frees.load(), 0u);
    EXPECT_EQ(observed.locks.load(), 0u);
}
