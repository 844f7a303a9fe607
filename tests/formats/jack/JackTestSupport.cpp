#include "JackTestSupport.h"

#include "MidiSong.h"

#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vxm::barvox::jack::test
{

namespace
{
void quiet(const char*) {}

// In a child before exec: only standard input, output and error go on. The test's own JACK
// clients keep sockets to the server that libjack does not close on exec; a child holding them
// keeps a client that closed alive to the server, whose notifications then wait on it.
void closeInherited()
{
    ::close_range(3, ~0u, 0);
}
} // namespace

std::string testServer()
{
    const char* s = std::getenv("JACK_DEFAULT_SERVER");
    return s && s[0] ? s : "";
}

std::string uniqueName(const std::string& stem)
{
    static std::atomic<int> n{0};
    return stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(n++);
}

Probe::Probe(const std::string& name) : senderName(name + "-send"), recorderName(name + "-record")
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName);
    sender = jack_client_open(senderName.c_str(), options, &status);
    recorder = jack_client_open(recorderName.c_str(), options, &status);
    if (!sender || !recorder)
        return;
    out = jack_port_register(sender, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    in = jack_port_register(recorder, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(sender, onSend, this);
    jack_set_process_callback(recorder, onRecord, this);
    jack_activate(sender);
    jack_activate(recorder);
}

Probe::~Probe()
{
    for (jack_client_t* c : {sender, recorder})
        if (c)
        {
            jack_deactivate(c);
            jack_client_close(c);
        }
}

int Probe::onSend(jack_nframes_t frames, void* self)
{
    auto* p = static_cast<Probe*>(self);
    ++p->sendPeriods;
    void* buffer = jack_port_get_buffer(p->out, frames);
    jack_midi_clear_buffer(buffer);
    if (!p->armed.load(std::memory_order_acquire))
        return 0;
    const int64_t now = jack_last_frame_time(p->sender);
    int64_t start = p->start.load(std::memory_order_relaxed);
    if (start < 0)
    {
        start = now + static_cast<int64_t>(frames) * p->leadPeriods;
        p->start.store(start, std::memory_order_release);
    }
    size_t i = p->nextToSend.load(std::memory_order_relaxed);
    for (; i < p->schedule.size(); ++i)
    {
        const int64_t at = start + p->schedule[i].first;
        if (at >= now + frames)
            break;
        const Bytes& b = p->schedule[i].second;
        jack_midi_event_write(buffer, static_cast<jack_nframes_t>(std::max<int64_t>(at - now, 0)),
                              b.data(), b.size());
    }
    p->nextToSend.store(i, std::memory_order_release);
    return 0;
}

int Probe::onRecord(jack_nframes_t frames, void* self)
{
    auto* p = static_cast<Probe*>(self);
    ++p->recordPeriods;
    void* buffer = jack_port_get_buffer(p->in, frames);
    const int64_t now = jack_last_frame_time(p->recorder);
    const uint32_t n = jack_midi_get_event_count(buffer);
    size_t c = p->count.load(std::memory_order_relaxed);
    for (uint32_t i = 0; i < n && c < kCapacity; ++i)
    {
        jack_midi_event_t e{};
        if (jack_midi_event_get(&e, buffer, i) != 0 || e.size > 3)
            continue;
        Event& r = p->events[c++];
        r.frame = now + e.time;
        r.size = static_cast<uint8_t>(e.size);
        std::memcpy(r.bytes, e.buffer, e.size);
    }
    p->count.store(c, std::memory_order_release);
    return 0;
}

int64_t Probe::send(std::vector<Timed> events, int lead)
{
    schedule = std::move(events);
    leadPeriods = lead;
    nextToSend.store(0);
    start.store(-1);
    armed.store(true, std::memory_order_release);
    for (int i = 0; i < 5000 && start.load() < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return start.load();
}

bool Probe::waitSent(int64_t framesAfter, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const int64_t last = schedule.empty() ? 0 : schedule.back().first;
    while (std::chrono::steady_clock::now() < until)
    {
        const int64_t s = start.load();
        if (s >= 0 && nextToSend.load() == schedule.size() &&
            static_cast<int64_t>(jack_frame_time(sender)) > s + last + framesAfter)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<Timed> Probe::recorded() const
{
    std::vector<Timed> out;
    const size_t n = count.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i)
        out.push_back({events[i].frame, Bytes(events[i].bytes, events[i].bytes + events[i].size)});
    return out;
}

bool Probe::recorderConnected() const
{
    return in && jack_port_connected(in) > 0;
}

bool Probe::senderConnected() const
{
    return out && jack_port_connected(out) > 0;
}

std::string Probe::describe() const
{
    return "the sender ran " + std::to_string(sendPeriods.load()) + " periods, the recorder " +
           std::to_string(recordPeriods.load()) + ", recording " + std::to_string(count.load()) +
           " events";
}

jack_nframes_t Probe::periodSize() const
{
    return sender ? jack_get_buffer_size(sender) : 0;
}

PrivateServer::PrivateServer() : serverName(uniqueName("barvox-private"))
{
    pid = ::fork();
    if (pid == 0)
    {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        closeInherited();
        ::execlp("jackd", "jackd", "-n", serverName.c_str(), "-S", "-t", "500", "-d", "dummy", "-r",
                 "48000", "-p", "256", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready && std::chrono::steady_clock::now() < until)
    {
        jack_status_t status{};
        const auto options = static_cast<jack_options_t>(JackNoStartServer | JackServerName);
        jack_client_t* probe = jack_client_open("probe", options, &status, serverName.c_str());
        if (probe)
        {
            jack_client_close(probe);
            ready = true;
        }
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

PrivateServer::~PrivateServer()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int s = 0;
    ::waitpid(pid, &s, 0);
}

PrivateDisplay::PrivateDisplay()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    pid = ::fork();
    if (pid == 0)
    {
        ::close(fds[0]);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::dup2(fds[1], 3);
        ::close_range(4, ~0u, 0);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
                 "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display's number once it takes clients.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.empty())
        return;
    display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
}

PrivateDisplay::~PrivateDisplay()
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int s = 0;
    ::waitpid(pid, &s, 0);
}

Program::Program(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    char pattern[] = "/tmp/vxm-barvox-err-XXXXXX";
    const int fd = ::mkstemp(pattern);
    errPath = pattern;
    pid = ::fork();
    if (pid == 0)
    {
        ::dup2(fd, 2);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        for (const std::string& e : env)
        {
            const size_t eq = e.find('=');
            if (eq + 1 == e.size())
                ::unsetenv(e.substr(0, eq).c_str());
            else
                ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        closeInherited();
        std::vector<char*> argv;
        std::string program = VXM_BARVOX_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(fd);
}

Program::~Program()
{
    // A client killed outright holds the shared server's periods up for seconds: asked first.
    if (running())
    {
        ::kill(pid, SIGTERM);
        if (wait(10000) < 0)
        {
            ::kill(pid, SIGKILL);
            wait(5000);
        }
    }
    ::unlink(errPath.c_str());
}

bool Program::running()
{
    if (pid <= 0 || status >= 0)
        return false;
    int s = 0;
    const pid_t r = ::waitpid(pid, &s, WNOHANG);
    if (r == pid)
    {
        status = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
        return false;
    }
    return true;
}

void Program::signal(int sig)
{
    if (running())
        ::kill(pid, sig);
}

int Program::wait(int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (running())
    {
        if (std::chrono::steady_clock::now() > until)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

std::string Program::errorOutput() const
{
    std::ifstream f(errPath);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool Program::waitForOutput(const std::string& text, int timeoutMs) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (errorOutput().find(text) == std::string::npos)
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string makeTempFolder()
{
    char pattern[] = "/tmp/vxm-barvox-test-XXXXXX";
    return ::mkdtemp(pattern) ? pattern : "";
}

int runRender(const std::vector<std::string>& args)
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        closeInherited();
        std::vector<std::string> copy = args;
        std::string program = BARVOX_RENDER_PROGRAM;
        std::vector<char*> argv{program.data()};
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int s = 0;
    ::waitpid(child, &s, 0);
    return WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
}

void writeFrameFile(const std::string& path, const std::vector<Timed>& events)
{
    std::vector<render::MidiMessage> messages;
    for (const auto& [frame, bytes] : events)
        messages.push_back({frame, bytes});
    std::string error;
    const int64_t end = events.empty() ? 0 : events.back().first + 1;
    if (!render::writeMidiSong(path, 24000, messages, end, error))
        std::abort();
}

std::vector<Timed> readMidiFile(const std::string& path)
{
    render::MidiSong song;
    std::string error;
    std::vector<Timed> out;
    if (!render::readMidiSong(path, song, error))
        return out;
    for (const render::ChannelMessage& m : song.messages)
        out.push_back({m.pulse, Bytes(m.bytes, m.bytes + m.size())});
    return out;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

} // namespace vxm::barvox::jack::test
