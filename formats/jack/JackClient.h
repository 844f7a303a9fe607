// The JACK side of the standalone: the client with its ports midi_in and midi_out, the process
// callback that runs one period through the block driver, the hand-overs between it and the
// main thread (parameter edits in, output parameters out, both through fixed queues), and the
// named connections, made again when their ports come back.
#pragma once

#include "formats/common/BlockDriver.h"
#include "formats/common/SpscQueue.h"

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vxm::barvox::jack
{

struct ParamValue
{
    Steinberg::Vst::ParamID id;
    double value;
};

class JackClient
{
public:
    enum class OpenResult
    {
        Opened,
        NoServer,
        NameTaken,
        Failed,
    };

    JackClient();
    ~JackClient(); // closes the client
    JackClient(const JackClient&) = delete;
    JackClient& operator=(const JackClient&) = delete;

    // Opens the client by that exact name, without starting a server, and registers its ports;
    // error holds a line for anything but Opened.
    OpenResult open(const std::string& name, std::string& error);
    double sampleRate() const;
    jack_client_t* handle() const { return client; }
    // The frames of the largest period the processor gets in one call.
    static constexpr Steinberg::int32 kMaxFrames = 4096;

    // Activates with a driver over the processor, set up for kMaxFrames at sampleRate().
    // Periods pass nothing until release(), so that what the first ones send reaches the
    // connections made before it.
    bool activate(Steinberg::Vst::IAudioProcessor* processor, std::string& error);
    void release() { running.store(true, std::memory_order_release); }
    mfk::format::BlockDriver* driver() const { return blockDriver.get(); }

    // Where lines for the user go (the standalone writes them to standard error).
    std::function<void(const std::string&)> report;

    // The connections to keep: each tried now and again whenever ports or clients come or go.
    // A line is said when a connection's state changes: made, its port missing or gone, or a
    // port that cannot be connected.
    void keepConnected(const std::vector<std::string>& sources,
                       const std::vector<std::string>& destinations);
    void reconnect();
    // A named connection is not made (its port missing, or not ready to connect yet): the main
    // loop calls reconnect() now and then, since a client that activates tells no one.
    bool anyUnconnected() const;

    // Main thread: an edit for the next period (kept here while the queue is full).
    void post(const ParamValue& edit);
    // Main thread: edits waiting for room, then the output parameters that arrived.
    template <class F> void drain(F&& onOutput)
    {
        while (!waiting.empty() && edits.push(waiting.front()))
            waiting.pop_front();
        ParamValue v;
        while (outputs.pop(v))
            onOutput(v);
    }

    // A descriptor that turns readable when ports or clients came or went, or the server
    // stopped; take() then says which and clears it.
    int notifyFd() const { return notifyPipe[0]; }
    struct Notices
    {
        bool graph = false;
        bool shutdown = false;
    };
    Notices take();

    // Counts since activation (any thread).
    size_t lostOutput() const { return lostOut.load(std::memory_order_relaxed); }
    size_t periods() const { return periodCount.load(std::memory_order_relaxed); }
    std::string fullName(bool input) const;

    // The process callback's work for one period; public for the real-time test and the bench.
    void period(jack_nframes_t frames) noexcept;
    // One block of at most kMaxFrames from the period's first frame; events from *next on.
    void block(void* in, void* out, jack_nframes_t first, jack_nframes_t frames, uint32_t& next,
               uint32_t eventCount) noexcept;

private:
    static int onProcess(jack_nframes_t frames, void* self);
    static void onPortRegistration(jack_port_id_t, int, void* self);
    static void onClientRegistration(const char*, int, void* self);
    static void onShutdown(jack_status_t, const char*, void* self);
    void notify(bool graph);
    void fillContext() noexcept;
    enum class Link
    {
        Unknown,
        Missing,   // the port is not there (yet)
        Connected, // made, and seen since
        Gone,      // it was connected and its port went away
        Refused,   // there, but the server refused or it is no MIDI port of that direction
    };
    struct Named
    {
        std::string port;
        bool source; // a source of midi_in, else a destination of midi_out
        Link link;
        int failures; // connections refused in a row while the port is there
    };
    // A port refused this often in a row is reported: before, it may be a client still starting.
    static constexpr int kFailuresReported = 4;
    // Connects a named port to ours where it is not, and says what changed.
    void follow(Named& named);
    void sayLink(const Named& named, Link now, const std::string& why = {});

    jack_client_t* client = nullptr;
    jack_port_t* midiIn = nullptr;
    jack_port_t* midiOut = nullptr;
    std::unique_ptr<mfk::format::BlockDriver> blockDriver;
    std::atomic<bool> running{false};
    mfk::format::SpscQueue<ParamValue, 1024> edits;   // main -> process
    mfk::format::SpscQueue<ParamValue, 1024> outputs; // process -> main
    std::deque<ParamValue> waiting;                   // main thread: edits for a full queue
    // Process thread: output values that found the queue full, sent with the next period.
    static constexpr size_t kHeldOutputs = mfk::format::BlockDriver::kMaxOutputParams;
    ParamValue held[kHeldOutputs] = {};
    size_t heldCount = 0;

    int notifyPipe[2] = {-1, -1};
    std::atomic<bool> graphChanged{false}, serverGone{false};
    std::atomic<size_t> lostOut{0}, periodCount{0};

    std::vector<Named> named;
};

} // namespace vxm::barvox::jack
