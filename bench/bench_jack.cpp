// One 256-frame period of the JACK program under the typical load (16 wheel swings and 8 notes):
// the plug-in's process with the host lists filled (the VST 3 host's share of the work left
// out), the block driver's whole period from MIDI bytes in to MIDI bytes out, and, when a JACK
// server is running (JACK_DEFAULT_SERVER), the process callback's own work on JACK's thread,
// fed by a second client. The closing lines give the ratios to the plug-in's process.
#include "JackClient.h"

#include "formats/common/BlockDriver.h"
#include "formats/common/Instance.h"
#include "formats/common/SpscQueue.h"
#include "host/HostKit.h"

#include "bench/RatioReporter.h"
#include "bench/TypicalMidi.h"

#include <benchmark/benchmark.h>
#include <jack/midiport.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Steinberg;
using mfk::format::BlockDriver;
using mfk::format::Instance;

namespace
{

constexpr int32 kPeriod = 256;

struct Started
{
    Instance instance;
    Started()
    {
        std::string error;
        if (!instance.open(Instance::kBoth, error) || !instance.start(48000, kPeriod, error))
            std::abort();
    }
};

void BM_PluginProcess(benchmark::State& state)
{
    Started s;
    mfk::host::ProcessBlock block(kPeriod);
    const auto map = s.instance.askMidiMapping();
    for (const bench::MidiMessage& m : bench::typicalMidi(kPeriod))
    {
        const uint8_t status = m.bytes[0] & 0xF0;
        if (status == 0xB0)
            block.inParams.add(map.find(0, m.bytes[1]), m.frame, m.bytes[2] / 127.0);
        else if (status == 0x90)
            block.inEvents.noteOn(m.frame, 0, m.bytes[1], m.bytes[2] / 127.f);
        else
            block.inEvents.noteOff(m.frame, 0, m.bytes[1], 0.f);
    }
    block.context.sampleRate = 48000;
    // The host's per-period preparation of the output lists is part of each iteration.
    for (auto _ : state)
    {
        Vst::ProcessData& data = block.prepare(kPeriod);
        benchmark::DoNotOptimize(s.instance.processor()->process(data));
        benchmark::ClobberMemory();
    }
    state.counters["events out"] = static_cast<double>(block.outEvents.events().size());
}
BENCHMARK(BM_PluginProcess);

void BM_DriverPeriod(benchmark::State& state)
{
    Started s;
    BlockDriver driver(s.instance.processor(), kPeriod, 48000);
    driver.setMidiMap(s.instance.askMidiMapping());
    const std::vector<bench::MidiMessage> load = bench::typicalMidi(kPeriod);
    size_t bytesOut = 0;
    for (auto _ : state)
    {
        driver.begin(kPeriod);
        for (const bench::MidiMessage& m : load)
            driver.addMidi(m.frame, m.bytes, 3);
        driver.process();
        bytesOut = 0;
        driver.forEachMidiOut([&](int32, const uint8_t* b, size_t n)
                              { benchmark::DoNotOptimize(bytesOut += n + b[0] * 0); });
        driver.forEachOutputParam([](Vst::ParamID, double) {});
        benchmark::ClobberMemory();
    }
    state.counters["bytes out"] = static_cast<double>(bytesOut);
}
BENCHMARK(BM_DriverPeriod);

// The face's own period on JACK's thread, timed there; one benchmark iteration a period.
struct Timed
{
    vxm::barvox::jack::JackClient* client;
    mfk::format::SpscQueue<double, 4096> durations;
};

int timedPeriod(jack_nframes_t frames, void* arg)
{
    auto* t = static_cast<Timed*>(arg);
    const auto start = std::chrono::steady_clock::now();
    t->client->period(frames);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    t->durations.push(took.count());
    return 0;
}

struct Sender
{
    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    std::vector<bench::MidiMessage> load = bench::typicalMidi(kPeriod);
    static int run(jack_nframes_t frames, void* arg)
    {
        auto* s = static_cast<Sender*>(arg);
        void* buffer = jack_port_get_buffer(s->out, frames);
        jack_midi_clear_buffer(buffer);
        for (const bench::MidiMessage& m : s->load)
            jack_midi_event_write(buffer, static_cast<jack_nframes_t>(m.frame), m.bytes, 3);
        return 0;
    }
};

void BM_JackPeriod(benchmark::State& state)
{
    const char* server = std::getenv("JACK_DEFAULT_SERVER");
    if (!server || !server[0])
    {
        state.SkipWithError("no JACK_DEFAULT_SERVER");
        return;
    }
    Started s;
    vxm::barvox::jack::JackClient client;
    std::string error;
    const std::string name = "bench-jack-" + std::to_string(::getpid());
    if (client.open(name, error) != vxm::barvox::jack::JackClient::OpenResult::Opened ||
        jack_get_buffer_size(client.handle()) != static_cast<jack_nframes_t>(kPeriod))
    {
        state.SkipWithError("no JACK server running periods of 256");
        return;
    }
    Timed timed{&client, {}};
    jack_set_process_callback(client.handle(), timedPeriod, &timed);
    if (!client.activate(s.instance.processor(), error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    client.driver()->setMidiMap(s.instance.askMidiMapping());
    Sender sender;
    jack_status_t status{};
    sender.client = jack_client_open((name + "-send").c_str(), JackNoStartServer, &status);
    sender.out =
        jack_port_register(sender.client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(sender.client, Sender::run, &sender);
    jack_activate(sender.client);
    client.keepConnected({jack_port_name(sender.out)}, {});
    client.release();
    double took = 0;
    while (timed.durations.pop(took)) // the periods before the connection
    {
    }
    for (auto _ : state)
    {
        while (!timed.durations.pop(took))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.SetIterationTime(took);
    }
    jack_deactivate(sender.client);
    jack_client_close(sender.client);
    jack_deactivate(client.handle());
}
BENCHMARK(BM_JackPeriod)->UseManualTime()->Iterations(2000);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto plugin = reporter.times.find("BM_PluginProcess");
    if (plugin != reporter.times.end() && plugin->second > 0)
        for (const char* name : {"BM_DriverPeriod", "BM_JackPeriod/iterations:2000/manual_time"})
        {
            const auto it = reporter.times.find(name);
            if (it != reporter.times.end())
                std::printf("ratio %s / plug-in process: %.2f\n", name,
                            it->second / plugin->second);
        }
    benchmark::Shutdown();
    return 0;
}
