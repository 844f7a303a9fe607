// What the standalone's tests drive it with: the test run's private JACK server, a probe of two
// JACK clients (one sends MIDI at exact frames, one records what arrives with its frame), the
// program itself started as a child process, and barvox-render run on the same events.
#pragma once

#include <jack/jack.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace vxm::barvox::jack::test
{

using Bytes = std::vector<uint8_t>;
// A message at a frame (or a tick, where a tick is a frame).
using Timed = std::pair<int64_t, Bytes>;

// The server the test command started (JACK_DEFAULT_SERVER), empty when there is none.
std::string testServer();
// A client name no other test of this run takes.
std::string uniqueName(const std::string& stem);

class Probe
{
public:
    // Opens the clients name-send (port out) and name-record (port in) and activates them.
    explicit Probe(const std::string& name);
    ~Probe();
    bool ok() const { return sender && recorder; }
    std::string senderPort() const { return senderName + ":out"; }
    std::string recorderPort() const { return recorderName + ":in"; }

    // Sends events at start + their frame, where start is the first period at least lead
    // periods from the next one; returns start once it is known (after the next period).
    int64_t send(std::vector<Timed> events, int lead = 8);
    // Waits until the last event was sent and the given frames more went by.
    bool waitSent(int64_t framesAfter, int timeoutMs);
    // Everything recorded so far, with absolute frames.
    std::vector<Timed> recorded() const;
    // True once the recorder's port has a connection.
    bool recorderConnected() const;
    bool senderConnected() const;
    // Frames a period.
    jack_nframes_t periodSize() const;
    // Periods each client ran, for a message when nothing arrived.
    std::string describe() const;

private:
    static int onSend(jack_nframes_t frames, void* self);
    static int onRecord(jack_nframes_t frames, void* self);

    std::string senderName, recorderName;
    jack_client_t* sender = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in = nullptr;
    std::vector<Timed> schedule;
    std::atomic<bool> armed{false};
    std::atomic<int64_t> start{-1};
    std::atomic<size_t> nextToSend{0};
    int leadPeriods = 8;
    struct Event
    {
        int64_t frame;
        uint8_t size;
        uint8_t bytes[3];
    };
    static constexpr size_t kCapacity = 1 << 16;
    std::unique_ptr<Event[]> events{new Event[kCapacity]};
    std::atomic<size_t> count{0};
    std::atomic<size_t> sendPeriods{0}, recordPeriods{0};
};

// A JACK server of a test's own, for a test that ends a client as a crash does: in the shared
// server's synchronous mode a client killed that way holds every period up for seconds.
class PrivateServer
{
public:
    PrivateServer(); // jackd, dummy driver, 48 kHz in periods of 256, under a name of its own
    ~PrivateServer();
    bool ok() const { return ready; }
    const std::string& name() const { return serverName; }

private:
    std::string serverName;
    pid_t pid = -1;
    bool ready = false;
};

// An X server of a test's own (Xvfb), made this process's DISPLAY: a window of the program, made
// where it chooses, would cover windows that other tests read back on the shared server.
class PrivateDisplay
{
public:
    PrivateDisplay();
    ~PrivateDisplay();
    bool ok() const { return !display.empty(); }

private:
    std::string display;
    pid_t pid = -1;
};

// The program as a child process with its standard error in a file.
class Program
{
public:
    // Starts the built vxm-barvox with args; env entries "NAME=value" are set, "NAME=" unset.
    Program(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
    ~Program(); // ends it when still running
    bool running();
    void signal(int sig);
    // Waits for the exit; the status (exit code, or 128 + signal), -1 on timeout.
    int wait(int timeoutMs);
    std::string errorOutput() const;
    // Waits until the error output holds text.
    bool waitForOutput(const std::string& text, int timeoutMs) const;
    pid_t id() const { return pid; }

private:
    pid_t pid = -1;
    std::string errPath;
    int status = -1;
};

// A fresh folder under the system's temporary folder.
std::string makeTempFolder();
// barvox-render with args; its stderr is dropped. Zero when it succeeded.
int runRender(const std::vector<std::string>& args);
// A format-0 file with 24000 ticks a quarter at 120 bpm, where a tick is a frame at 48 kHz.
void writeFrameFile(const std::string& path, const std::vector<Timed>& events);
std::vector<Timed> readMidiFile(const std::string& path);
// A file's bytes; none for a file that is not there or no regular file.
std::vector<uint8_t> readBytes(const std::string& path);

} // namespace vxm::barvox::jack::test
