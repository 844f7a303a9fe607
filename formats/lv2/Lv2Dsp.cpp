#include "formats/lv2/Lv2Dsp.h"

#include "formats/common/MidiBytes.h"
#include "formats/common/QueryInterface.h"

#include "formats/lv2/Lv2Support.h"
#include "formats/lv2/Lv2Uris.h"
#include "formats/lv2/MessageBytes.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace vxm::barvox::lv2
{

using namespace Steinberg;

namespace
{

// Without the host's word on its longest block; longer runs go through in parts.
constexpr int32_t kDefaultMaxFrames = 4096;

int32_t maxBlockLength(const LV2_Feature* const* features, LV2_URID_Map* map)
{
    const void* value =
        option(features, map, LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, sizeof(int32_t));
    const int32_t n = value ? *static_cast<const int32_t*>(value) : 0;
    return n > 0 ? n : kDefaultMaxFrames;
}

constexpr std::array<size_t, kDrawbars> inPorts()
{
    std::array<size_t, kDrawbars> ports{};
    for (int i = 0; i < kDrawbars; ++i)
        ports[static_cast<size_t>(i)] = static_cast<size_t>(portOf(kParamIn + i));
    return ports;
}
constexpr std::array<size_t, kDrawbars> kInPorts = inPorts();

// A port's value as the row's plain value: hosts may hand any float.
int32_t plainOf(float value, double minValue, double maxValue)
{
    const double v = std::clamp(static_cast<double>(std::lround(value)), minValue, maxValue);
    return static_cast<int32_t>(v);
}

} // namespace

// Where the processor's messages arrive, in place of the controller a VST 3 host would connect:
// they are kept as bytes, inside the notify call of run, for the editor's notify port.
class Lv2Dsp::ControllerStandIn final : public StandIn
{
public:
    static constexpr size_t kOutbox = 8;

    tresult PLUGIN_API notify(Vst::IMessage* message) override
    {
        if (count == kOutbox)
            return kResultFalse;
        const size_t n = messageBytes(message, outbox[count].data(), kMaxMessageBytes);
        if (n == 0)
            return kResultFalse;
        sizes[count++] = n;
        return kResultOk;
    }

    std::array<std::array<uint8_t, kMaxMessageBytes>, kOutbox> outbox{};
    std::array<size_t, kOutbox> sizes{};
    size_t count = 0;
};

Lv2Dsp::Lv2Dsp(double rate, LV2_URID_Map* map, int32_t maxFrames)
    : sampleRate(rate), maxFrames(maxFrames), map(map),
      standIn(std::make_unique<ControllerStandIn>()), instance("LV2 host")
{
    auto u = [map](const char* uri) { return map->map(map->handle, uri); };
    urid = {u(LV2_MIDI__MidiEvent), u(LV2_ATOM__Sequence), u(LV2_ATOM__Object), u(LV2_ATOM__Blank),
            u(LV2_ATOM__Chunk),     u(LV2_ATOM__Float),    u(kMessageUri),      u(kMessageBytesUri),
            u(LV2_TIME__Position),  u(LV2_TIME__speed)};
    lv2_atom_forge_init(&notifyForge, map);
    for (size_t p = 0; p < kPorts.size(); ++p)
    {
        if (kPorts[p].role == PortRole::Param)
            delivered[p] = static_cast<float>(findParam(kPorts[p].id)->defaultValue);
        else if (kPorts[p].role == PortRole::Setting)
            delivered[p] = static_cast<float>(findSettingRow(kPorts[p].id)->defaultValue);
    }
    in.fill(-1);
}

Lv2Dsp::~Lv2Dsp()
{
    instance.stop();
}

Lv2Dsp* Lv2Dsp::create(double rate, const LV2_Feature* const* features)
{
    auto* map = static_cast<LV2_URID_Map*>(const_cast<void*>(feature(features, LV2_URID__map)));
    if (!map)
        return nullptr;
    std::unique_ptr<Lv2Dsp> dsp(new (std::nothrow)
                                    Lv2Dsp(rate, map, maxBlockLength(features, map)));
    return dsp && dsp->open() ? dsp.release() : nullptr;
}

bool Lv2Dsp::open()
{
    std::string error;
    if (!instance.open(mfk::format::Instance::kProcessor, error) ||
        !instance.connectTo(standIn.get()))
        return false;
    // The mapping is the controller's to tell; one made only to ask it.
    mfk::format::Instance asked;
    if (!asked.open(mfk::format::Instance::kController, error))
        return false;
    driver =
        std::make_unique<mfk::format::BlockDriver>(instance.processor(), maxFrames, sampleRate);
    driver->setMidiMap(asked.askMidiMapping());
    atomOut.midiEvent = urid.midiEvent;
    driver->setMidiOut(&atomOut);
    return true;
}

void Lv2Dsp::connect(uint32_t port, void* data) noexcept
{
    if (port >= kPorts.size())
        return;
    switch (kPorts[port].role)
    {
    case PortRole::MidiIn:
        midiIn = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case PortRole::MidiOut:
        midiOut = static_cast<LV2_Atom_Sequence*>(data);
        break;
    case PortRole::Notify:
        notify = static_cast<LV2_Atom_Sequence*>(data);
        break;
    default:
        controls[port] = static_cast<float*>(data);
        break;
    }
}

void Lv2Dsp::activate()
{
    std::string error;
    instance.start(sampleRate, maxFrames, error);
    in.fill(-1);
}

void Lv2Dsp::deactivate()
{
    instance.stop();
}

void Lv2Dsp::deliverPortChanges() noexcept
{
    for (size_t p = 0; p < kPorts.size(); ++p)
    {
        const PortRow& port = kPorts[p];
        if ((port.role != PortRole::Param && port.role != PortRole::Setting) || !controls[p])
            continue;
        const float value = *controls[p];
        if (value == delivered[p] || std::isnan(value))
            continue;
        delivered[p] = value;
        if (port.role == PortRole::Param)
        {
            const mfk::ParamDef& row = *findParam(port.id);
            driver->addParam(
                port.id, 0,
                mfk::normalizedFromPlain(row, plainOf(value, row.minValue, row.maxValue)));
        }
        else
        {
            const mfk::SettingDef& row = *findSettingRow(port.id);
            instance.sendEdit(
                port.id, mfk::settingNormalized(row, plainOf(value, row.minValue, row.maxValue)));
        }
    }
}

void Lv2Dsp::readObject(const LV2_Atom_Object* object) noexcept
{
    if (object->body.otype == urid.position)
    {
        const LV2_Atom* speed = nullptr;
        lv2_atom_object_get(object, urid.speed, &speed, 0);
        if (speed && speed->type == urid.atomFloat)
            playing = reinterpret_cast<const LV2_Atom_Float*>(speed)->body != 0.0f;
        return;
    }
    if (object->body.otype != urid.message)
        return;
    const LV2_Atom* bytes = nullptr;
    lv2_atom_object_get(object, urid.messageBytes, &bytes, 0);
    if (!bytes || bytes->type != urid.atomChunk)
        return;
    Vst::IMessage* message = instance.hostContext().messages().take();
    if (message &&
        readMessageBytes(reinterpret_cast<const uint8_t*>(bytes + 1), bytes->size, *message))
        instance.processorConnection()->notify(message);
    if (message)
        message->release();
}

void Lv2Dsp::readInput(uint32_t from, uint32_t to, uint32_t frames) noexcept
{
    // Events past the run's end belong to its last frame.
    const uint32_t last = frames > 0 ? frames - 1 : 0;
    LV2_ATOM_SEQUENCE_FOREACH(midiIn, ev)
    {
        const auto at = static_cast<uint32_t>(std::clamp<int64_t>(ev->time.frames, 0, last));
        if (at < from || (at >= to && to > from))
            continue;
        if (ev->body.type == urid.midiEvent)
            driver->addMidi(static_cast<int32>(at - from),
                            reinterpret_cast<const uint8_t*>(&ev->body + 1), ev->body.size);
        else if (from == 0 && (ev->body.type == urid.atomObject || ev->body.type == urid.atomBlank))
            readObject(reinterpret_cast<const LV2_Atom_Object*>(&ev->body));
    }
}

tresult PLUGIN_API Lv2Dsp::AtomMidiOut::queryInterface(const TUID iid, void** obj)
{
    return mfk::format::answerQuery<Vst::IEventList>(this, iid, obj);
}

tresult PLUGIN_API Lv2Dsp::AtomMidiOut::addEvent(Vst::Event& e)
{
    constexpr uint32_t kEventBytes = sizeof(LV2_Atom_Event) + sizeof(uint64_t);
    if (used + kEventBytes > capacity)
        return kResultFalse;
    uint8_t bytes[3];
    const size_t size = mfk::format::midiBytesOf(e, bytes);
    if (size == 0)
        return kResultOk; // no MIDI form: left out
    auto* event = reinterpret_cast<LV2_Atom_Event*>(body + used);
    event->time.frames = from + static_cast<uint32_t>(e.sampleOffset);
    event->body.size = static_cast<uint32_t>(size);
    event->body.type = midiEvent;
    // The message (at most three bytes, zeros after it) and its padding in one store, put
    // together in a register (the bundle is x86-64 only: little-endian): bytes copied into a word
    // on the stack stall the store that follows.
    const uint64_t padded = static_cast<uint64_t>(bytes[0]) | static_cast<uint64_t>(bytes[1]) << 8 |
                            static_cast<uint64_t>(bytes[2]) << 16;
    std::memcpy(event + 1, &padded, sizeof padded);
    used += kEventBytes;
    return kResultOk;
}

void Lv2Dsp::writeOutput() noexcept
{
    driver->forEachOutputParam(
        [this](Vst::ParamID id, double value)
        {
            if (id >= kParamIn && id < kParamIn + kDrawbars)
                in[id - kParamIn] = mfk::plainFromNormalized(*findParam(id), value);
        });
}

void Lv2Dsp::writeNotifications() noexcept
{
    if (notify)
        for (size_t m = 0; m < standIn->count; ++m)
        {
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_frame_time(&notifyForge, 0);
            lv2_atom_forge_object(&notifyForge, &frame, 0, urid.message);
            lv2_atom_forge_key(&notifyForge, urid.messageBytes);
            const auto size = static_cast<uint32_t>(standIn->sizes[m]);
            lv2_atom_forge_atom(&notifyForge, size, urid.atomChunk);
            lv2_atom_forge_write(&notifyForge, standIn->outbox[m].data(), size);
            lv2_atom_forge_pop(&notifyForge, &frame);
        }
    standIn->count = 0;
}

void Lv2Dsp::run(uint32_t frames) noexcept
{
    if (!midiIn || !midiOut || !instance.active())
        return;
    // The host hands the output's capacity in its size.
    atomOut.body = reinterpret_cast<uint8_t*>(midiOut + 1);
    atomOut.capacity =
        midiOut->atom.size > sizeof(LV2_Atom_Sequence_Body)
            ? midiOut->atom.size - static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body))
            : 0;
    atomOut.used = 0;
    LV2_Atom_Forge_Frame notifyFrame;
    if (notify)
    {
        lv2_atom_forge_set_buffer(&notifyForge, reinterpret_cast<uint8_t*>(notify),
                                  sizeof(LV2_Atom) + notify->atom.size);
        lv2_atom_forge_sequence_head(&notifyForge, &notifyFrame, 0);
    }
    uint32_t from = 0;
    do
    {
        const uint32_t to =
            from + std::min<uint32_t>(frames - from, static_cast<uint32_t>(maxFrames));
        driver->begin(static_cast<int32>(to - from));
        if (from == 0)
            deliverPortChanges();
        readInput(from, to, frames);
        Vst::ProcessContext& context = driver->context();
        context.state = playing ? context.state | Vst::ProcessContext::kPlaying
                                : context.state & ~Vst::ProcessContext::kPlaying;
        atomOut.from = from;
        driver->process();
        writeOutput();
        from = to;
    } while (from < frames);
    for (int i = 0; i < kDrawbars; ++i)
        if (float* out = controls[kInPorts[static_cast<size_t>(i)]])
            *out = static_cast<float>(in[static_cast<size_t>(i)]);
    writeNotifications();
    midiOut->atom.type = urid.atomSequence;
    midiOut->atom.size = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body)) + atomOut.used;
    midiOut->body.unit = 0;
    midiOut->body.pad = 0;
    if (notify)
        lv2_atom_forge_pop(&notifyForge, &notifyFrame);
}

} // namespace vxm::barvox::lv2

namespace
{

using vxm::barvox::lv2::Lv2Dsp;

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features)
{
    return Lv2Dsp::create(rate, features);
}

void connectPort(LV2_Handle h, uint32_t port, void* data)
{
    static_cast<Lv2Dsp*>(h)->connect(port, data);
}

void activate(LV2_Handle h)
{
    static_cast<Lv2Dsp*>(h)->activate();
}
void run(LV2_Handle h, uint32_t frames)
{
    static_cast<Lv2Dsp*>(h)->run(frames);
}
void deactivate(LV2_Handle h)
{
    static_cast<Lv2Dsp*>(h)->deactivate();
}
void cleanup(LV2_Handle h)
{
    delete static_cast<Lv2Dsp*>(h);
}
const void* extensionData(const char*)
{
    return nullptr;
}

const LV2_Descriptor kDescriptor = {vxm::barvox::lv2::kPluginUri,
                                    instantiate,
                                    connectPort,
                                    activate,
                                    run,
                                    deactivate,
                                    cleanup,
                                    extensionData};

} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}
