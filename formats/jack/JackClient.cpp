#include "JackClient.h"

#include <jack/midiport.h>
#include <jack/transport.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vxm::barvox::jack
{

using namespace Steinberg;

namespace
{

// libjack's own messages would say again, in its words, what the program says in one line.
void quiet(const char*) {}

// JACK 2 answers a taken name with a server error: a client of another name asks.
bool nameTaken(const std::string& name)
{
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("vxm-barvox-probe", JackNoStartServer, &status);
    if (!probe)
        return false;
    char* uuid = jack_get_uuid_for_client_name(probe, name.c_str());
    const bool taken = uuid != nullptr;
    jack_free(uuid);
    jack_client_close(probe);
    return taken;
}

} // namespace

JackClient::JackClient()
{
    if (::pipe2(notifyPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        notifyPipe[0] = notifyPipe[1] = -1;
}

JackClient::~JackClient()
{
    if (client)
    {
        jack_deactivate(client);
        jack_client_close(client);
    }
    for (int fd : notifyPipe)
        if (fd >= 0)
            ::close(fd);
}

JackClient::OpenResult JackClient::open(const std::string& name, std::string& error)
{
    jack_set_error_function(quiet);
    jack_set_info_function(quiet);
    jack_status_t status{};
    const auto options = static_cast<jack_options_t>(JackNoStartServer | JackUseExactName);
    client = jack_client_open(name.c_str(), options, &status);
    if (!client)
    {
        const char* server = std::getenv("JACK_DEFAULT_SERVER");
        const std::string named = server && server[0] ? std::string(" \"") + server + "\"" : "";
        if ((status & JackNameNotUnique) || ((status & JackServerError) && nameTaken(name)))
        {
            error = "the JACK client name \"" + name +
                    "\" is taken by another client; choose another with --name";
            return OpenResult::NameTaken;
        }
        if (status & JackServerFailed)
        {
            error = "no JACK server" + named +
                    " is running (start one, for example with "
                    "qjackctl or jackd, or PipeWire's JACK)";
            return OpenResult::NoServer;
        }
        error = "the JACK server" + named + " refused the client \"" + name + "\"";
        return OpenResult::Failed;
    }
    midiIn = jack_port_register(client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    midiOut = jack_port_register(client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!midiIn || !midiOut)
    {
        error = "the JACK server refused the ports midi_in and midi_out";
        return OpenResult::Failed;
    }
    jack_set_process_callback(client, onProcess, this);
    jack_set_port_registration_callback(client, onPortRegistration, this);
    jack_set_client_registration_callback(client, onClientRegistration, this);
    jack_on_info_shutdown(client, onShutdown, this);
    return OpenResult::Opened;
}

double JackClient::sampleRate() const
{
    return client ? jack_get_sample_rate(client) : 48000;
}

std::string JackClient::fullName(bool input) const
{
    jack_port_t* port = input ? midiIn : midiOut;
    return port ? jack_port_name(port) : std::string();
}

bool JackClient::activate(Vst::IAudioProcessor* processor, std::string& error)
{
    blockDriver = std::make_unique<mfk::format::BlockDriver>(processor, kMaxFrames, sampleRate());
    if (jack_activate(client) != 0)
    {
        error = "the JACK server did not start the client";
        return false;
    }
    return true;
}

void JackClient::post(const ParamValue& edit)
{
    // Behind what waits already, so that edits keep their order.
    if (!waiting.empty() || !edits.push(edit))
        waiting.push_back(edit);
}

JackClient::Notices JackClient::take()
{
    char sink[64];
    while (notifyPipe[0] >= 0 && ::read(notifyPipe[0], sink, sizeof sink) > 0)
    {
    }
    Notices n;
    n.graph = graphChanged.exchange(false);
    n.shutdown = serverGone.exchange(false);
    return n;
}

void JackClient::notify(bool graph)
{
    (graph ? graphChanged : serverGone).store(true);
    const char byte = 1;
    if (notifyPipe[1] >= 0)
    {
        // A full pipe has a wake-up in it already.
        [[maybe_unused]] const ssize_t n = ::write(notifyPipe[1], &byte, 1);
    }
}

void JackClient::onPortRegistration(jack_port_id_t, int, void* self)
{
    static_cast<JackClient*>(self)->notify(true);
}

void JackClient::onClientRegistration(const char*, int, void* self)
{
    static_cast<JackClient*>(self)->notify(true);
}

void JackClient::onShutdown(jack_status_t, const char*, void* self)
{
    static_cast<JackClient*>(self)->notify(false);
}

void JackClient::keepConnected(const std::vector<std::string>& sources,
                               const std::vector<std::string>& destinations)
{
    named.clear();
    for (const std::string& port : sources)
        named.push_back({port, true, Link::Unknown, 0});
    for (const std::string& port : destinations)
        named.push_back({port, false, Link::Unknown, 0});
    reconnect();
}

void JackClient::reconnect()
{
    for (Named& n : named)
        follow(n);
}

bool JackClient::anyUnconnected() const
{
    return std::any_of(named.begin(), named.end(),
                       [](const Named& n) { return n.link != Link::Connected; });
}

void JackClient::sayLink(const Named& n, Link now, const std::string& why)
{
    if (now == n.link || !report)
        return;
    const std::string quoted = "\"" + n.port + "\"";
    const std::string own = jack_port_name(n.source ? midiIn : midiOut);
    switch (now)
    {
    case Link::Missing:
        report("no JACK port " + quoted + " (yet): connecting it when it appears");
        break;
    case Link::Gone:
        report(quoted + " went away: connecting it again when it comes back");
        break;
    case Link::Connected:
        report(n.source ? "connected " + quoted + " to " + own
                        : "connected " + own + " to " + quoted);
        break;
    case Link::Refused:
        report("cannot connect " + quoted + ": " + why);
        break;
    default:
        break;
    }
}

void JackClient::follow(Named& n)
{
    jack_port_t* ours = n.source ? midiIn : midiOut;
    auto moveTo = [&](Link now, const std::string& why = {})
    {
        sayLink(n, now, why);
        n.link = now;
    };
    auto missing = [&]
    { moveTo(n.link == Link::Connected || n.link == Link::Gone ? Link::Gone : Link::Missing); };
    jack_port_t* other = jack_port_by_name(client, n.port.c_str());
    if (!other)
        return missing();
    const int flags = jack_port_flags(other);
    const bool typeOk = std::string(jack_port_type(other)) == JACK_DEFAULT_MIDI_TYPE;
    const bool directionOk = (flags & (n.source ? JackPortIsOutput : JackPortIsInput)) != 0;
    if (!typeOk || !directionOk)
        return moveTo(Link::Refused,
                      std::string("it is no MIDI ") + (n.source ? "output" : "input"));
    const bool connected = jack_port_connected_to(ours, n.port.c_str()) != 0;
    const std::string own = jack_port_name(ours);
    const int r = connected  ? 0
                  : n.source ? jack_connect(client, n.port.c_str(), own.c_str())
                             : jack_connect(client, own.c_str(), n.port.c_str());
    if (r == 0 || r == EEXIST)
    {
        n.failures = 0;
        return moveTo(Link::Connected);
    }
    // A port is found while its client still starts (not active yet) or already leaves; only a
    // refusal that lasts is one.
    if (++n.failures == kFailuresReported)
        moveTo(Link::Refused, "the JACK server refused");
    else if (n.link == Link::Connected)
        moveTo(Link::Gone);
}

int JackClient::onProcess(jack_nframes_t frames, void* self)
{
    static_cast<JackClient*>(self)->period(frames);
    return 0;
}

void JackClient::fillContext() noexcept
{
    using Ctx = Vst::ProcessContext;
    Ctx& c = blockDriver->context();
    jack_position_t pos{};
    const jack_transport_state_t state = jack_transport_query(client, &pos);
    c.state = 0;
    c.sampleRate = pos.frame_rate ? pos.frame_rate : c.sampleRate;
    c.projectTimeSamples = pos.frame;
    if (state == JackTransportRolling)
        c.state |= Ctx::kPlaying;
    if (pos.valid & JackPositionBBT)
    {
        c.state |= Ctx::kTempoValid | Ctx::kTimeSigValid | Ctx::kProjectTimeMusicValid;
        c.tempo = pos.beats_per_minute;
        c.timeSigNumerator = static_cast<int32>(pos.beats_per_bar);
        c.timeSigDenominator = static_cast<int32>(pos.beat_type);
        const double beats = (pos.bar - 1) * pos.beats_per_bar + (pos.beat - 1) +
                             (pos.ticks_per_beat > 0 ? pos.tick / pos.ticks_per_beat : 0);
        c.projectTimeMusic = pos.beat_type > 0 ? beats * 4.0 / pos.beat_type : beats;
    }
}

void JackClient::period(jack_nframes_t frames) noexcept
{
    void* in = jack_port_get_buffer(midiIn, frames);
    void* out = jack_port_get_buffer(midiOut, frames);
    jack_midi_clear_buffer(out);
    if (!running.load(std::memory_order_acquire) || !blockDriver)
        return;
    periodCount.fetch_add(1, std::memory_order_relaxed);
    const uint32_t count = jack_midi_get_event_count(in);
    uint32_t next = 0;
    for (jack_nframes_t first = 0; first < frames; first += kMaxFrames)
        block(in, out, first, std::min<jack_nframes_t>(frames - first, kMaxFrames), next, count);
}

void JackClient::block(void* in, void* out, jack_nframes_t first, jack_nframes_t frames,
                       uint32_t& next, uint32_t count) noexcept
{
    mfk::format::BlockDriver& d = *blockDriver;
    d.begin(static_cast<int32>(frames));
    fillContext();
    d.context().projectTimeSamples += first;
    for (; next < count; ++next)
    {
        jack_midi_event_t e{};
        if (jack_midi_event_get(&e, in, next) != 0)
            continue;
        if (e.time >= first + frames)
            break;
        d.addMidi(static_cast<int32>(e.time - first), e.buffer, e.size);
    }
    if (first == 0)
    {
        ParamValue edit;
        while (edits.peek(edit) && d.addParam(edit.id, 0, edit.value))
            edits.pop(edit);
    }
    d.process();
    d.forEachMidiOut(
        [&](int32 frame, const uint8_t* bytes, size_t size)
        {
            if (jack_midi_event_write(out, first + static_cast<jack_nframes_t>(frame), bytes,
                                      size) != 0)
                lostOut.fetch_add(1, std::memory_order_relaxed);
        });
    // The newest value of each output waits here while the queue is full.
    d.forEachOutputParam(
        [&](Vst::ParamID id, double value)
        {
            size_t k = 0;
            while (k < heldCount && held[k].id != id)
                ++k;
            if (k == heldCount && heldCount < kHeldOutputs)
                ++heldCount;
            if (k < kHeldOutputs)
                held[k] = {id, value};
        });
    size_t kept = 0;
    for (size_t k = 0; k < heldCount; ++k)
        if (!outputs.push(held[k]))
            held[kept++] = held[k];
    heldCount = kept;
}

} // namespace vxm::barvox::jack
