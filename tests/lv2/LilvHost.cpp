#include "lv2/LilvHost.h"

#include "formats/common/HostContext.h"
#include "formats/lv2/Lv2Uris.h"
#include "formats/lv2/MessageBytes.h"
#include "product/MorphLearn.h"

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <unistd.h>

namespace vxm::barvox::lv2test
{

void PrintTo(const MidiAt& m, std::ostream* os)
{
    *os << m.frame << ":";
    for (uint8_t b : m.bytes)
        *os << " " << std::hex << static_cast<int>(b) << std::dec;
}

std::vector<uint8_t> learnAtom(UridMap& urids, int64_t action)
{
    mfk::format::MessagePool pool(1);
    Steinberg::IPtr<Steinberg::Vst::IMessage> message = Steinberg::owned(pool.take());
    uint8_t bytes[lv2::kMaxMessageBytes];
    const size_t size = lv2::messageBytes(makeLearnMessage(message, action), bytes, sizeof bytes);
    std::vector<uint8_t> buffer(size + 64);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids.mapFeature());
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, urids.map(lv2::kMessageUri));
    lv2_atom_forge_key(&forge, urids.map(lv2::kMessageBytesUri));
    lv2_atom_forge_atom(&forge, static_cast<uint32_t>(size), urids.map(LV2_ATOM__Chunk));
    lv2_atom_forge_write(&forge, bytes, static_cast<uint32_t>(size));
    lv2_atom_forge_pop(&forge, &frame);
    return buffer;
}

int64_t learnActionOf(UridMap& urids, const LV2_Atom* atom)
{
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (atom->type != urids.map(LV2_ATOM__Object) ||
        object->body.otype != urids.map(lv2::kMessageUri))
        return -1;
    const LV2_Atom* bytes = nullptr;
    lv2_atom_object_get(object, urids.map(lv2::kMessageBytesUri), &bytes, 0);
    mfk::format::MessagePool pool(1);
    Steinberg::IPtr<Steinberg::Vst::IMessage> message = Steinberg::owned(pool.take());
    if (!bytes ||
        !lv2::readMessageBytes(reinterpret_cast<const uint8_t*>(bytes + 1), bytes->size, *message))
        return -1;
    return vxm::barvox::learnActionOf(message);
}

std::vector<uint8_t> positionAtom(UridMap& urids, float speed)
{
    std::vector<uint8_t> buffer(64);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids.mapFeature());
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, urids.map(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, urids.map(LV2_TIME__speed));
    lv2_atom_forge_float(&forge, speed);
    lv2_atom_forge_pop(&forge, &frame);
    return buffer;
}

UridMap::UridMap()
{
    mapData.handle = this;
    mapData.map = [](LV2_URID_Map_Handle h, const char* uri)
    { return static_cast<UridMap*>(h)->map(uri); };
    unmapData.handle = this;
    unmapData.unmap = [](LV2_URID_Unmap_Handle h, LV2_URID urid)
    { return static_cast<UridMap*>(h)->unmap(urid); };
}

LV2_URID UridMap::map(const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

const char* UridMap::unmap(LV2_URID urid) const
{
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

LilvHost::LilvHost(const std::string& bundleDir)
{
    char pattern[] = "/tmp/barvox-lv2-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("no temporary folder");
    linkDir = pattern;
    char* real = realpath(bundleDir.c_str(), nullptr);
    const int linked = real ? symlink(real, (linkDir + "/vxm_barvox.lv2").c_str()) : -1;
    std::free(real);
    if (linked != 0)
        throw std::runtime_error("cannot link the bundle " + bundleDir);
    // Kept mapped after lilv unloads them, as in hosts that never unload a plug-in: the
    // libraries they pull in keep their process-long caches reachable and symbolised, instead
    // of showing up as leaks of unloaded code.
    for (const char* module : {"/vxm_barvox_dsp.so", "/vxm_barvox_ui.so"})
        dlopen((bundleDir + module).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    lilvWorld = lilv_world_new();
    LilvNode* path = lilv_new_string(lilvWorld, linkDir.c_str());
    lilv_world_set_option(lilvWorld, LILV_OPTION_LV2_PATH, path);
    lilv_node_free(path);
    lilv_world_load_all(lilvWorld);
}

LilvHost::~LilvHost()
{
    lilv_world_free(lilvWorld);
    unlink((linkDir + "/vxm_barvox.lv2").c_str());
    rmdir(linkDir.c_str());
}

const LilvPlugin* LilvHost::plugin(const char* uri) const
{
    LilvNode* node = lilv_new_uri(lilvWorld, uri);
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(lilvWorld), node);
    lilv_node_free(node);
    return found;
}

Lv2Instance::Lv2Instance(LilvHost& host, const LilvPlugin* plugin) : host(host), plugin(plugin)
{
    UridMap& m = host.urids();
    midiEvent = m.map(LV2_MIDI__MidiEvent);
    atomSequence = m.map(LV2_ATOM__Sequence);
    atomChunk = m.map(LV2_ATOM__Chunk);
    atomFloat = m.map(LV2_ATOM__Float);
}

std::unique_ptr<Lv2Instance> Lv2Instance::make(LilvHost& host, const char* uri, double rate,
                                               const LV2_Feature* const* extraFeatures)
{
    const LilvPlugin* plugin = host.plugin(uri);
    if (!plugin)
        return nullptr;
    std::unique_ptr<Lv2Instance> self(new Lv2Instance(host, plugin));
    LilvWorld* w = host.world();
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(count);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    self->ports.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* p = lilv_plugin_get_port_by_index(plugin, i);
        Port& port = self->ports[i];
        port.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, p));
        port.control = lilv_port_is_a(plugin, p, control);
        port.input = lilv_port_is_a(plugin, p, input);
        port.atom = lilv_port_is_a(plugin, p, atom);
        port.value = defaults[i];
        if (port.atom)
            port.buffer.assign(kAtomBytes / 8, 0);
    }
    lilv_node_free(control);
    lilv_node_free(input);
    lilv_node_free(atom);

    LV2_Feature mapFeature{LV2_URID__map, host.urids().mapFeature()};
    LV2_Feature unmapFeature{LV2_URID__unmap, host.urids().unmapFeature()};
    std::vector<const LV2_Feature*> features{&mapFeature, &unmapFeature};
    for (const LV2_Feature* const* f = extraFeatures; f && *f; ++f)
        features.push_back(*f);
    features.push_back(nullptr);
    self->instance = lilv_plugin_instantiate(plugin, rate, features.data());
    if (!self->instance)
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        Port& port = self->ports[i];
        void* data = port.atom ? static_cast<void*>(port.buffer.data())
                               : (port.control ? static_cast<void*>(&port.value) : nullptr);
        lilv_instance_connect_port(self->instance, i, data);
    }
    lilv_instance_activate(self->instance);
    return self;
}

Lv2Instance::~Lv2Instance()
{
    if (!instance)
        return;
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
}

Lv2Instance::Port* Lv2Instance::port(const std::string& symbol)
{
    for (Port& p : ports)
        if (p.symbol == symbol)
            return &p;
    throw std::invalid_argument("no port " + symbol);
}

const Lv2Instance::Port* Lv2Instance::port(const std::string& symbol) const
{
    return const_cast<Lv2Instance*>(this)->port(symbol);
}

void Lv2Instance::set(const std::string& symbol, float value)
{
    port(symbol)->value = value;
}

float Lv2Instance::get(const std::string& symbol) const
{
    return port(symbol)->value;
}

float* Lv2Instance::controlOf(const std::string& symbol)
{
    return &port(symbol)->value;
}

void Lv2Instance::queueAtom(const LV2_Atom* atom)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(atom);
    const size_t size = sizeof(LV2_Atom) + atom->size;
    pendingAtoms.insert(pendingAtoms.end(), bytes, bytes + size);
    pendingAtoms.resize(lv2_atom_pad_size(static_cast<uint32_t>(pendingAtoms.size())));
}

void Lv2Instance::beginBlock(uint32_t /*frames*/, const std::vector<MidiAt>& in)
{
    for (Port& p : ports)
    {
        if (!p.atom)
            continue;
        auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(p.buffer.data());
        if (!p.input)
        {
            // An output's capacity, as hosts hand it over.
            seq->atom.type = atomChunk;
            seq->atom.size = kAtomBytes - sizeof(LV2_Atom);
            continue;
        }
        seq->atom.type = atomSequence;
        seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
        seq->body.unit = 0;
        seq->body.pad = 0;
        const uint32_t capacity = kAtomBytes - sizeof(LV2_Atom);
        for (size_t at = 0; at < pendingAtoms.size();)
        {
            const auto* a = reinterpret_cast<const LV2_Atom*>(pendingAtoms.data() + at);
            struct
            {
                LV2_Atom_Event head;
                uint8_t body[512];
            } e{};
            e.head.time.frames = 0;
            e.head.body = *a;
            std::memcpy(e.body, a + 1, a->size);
            lv2_atom_sequence_append_event(seq, capacity, &e.head);
            at += lv2_atom_pad_size(sizeof(LV2_Atom) + a->size);
        }
        pendingAtoms.clear();
        for (const MidiAt& m : in)
        {
            struct
            {
                LV2_Atom_Event head;
                uint8_t body[8];
            } e{};
            e.head.time.frames = m.frame;
            e.head.body.type = midiEvent;
            e.head.body.size = static_cast<uint32_t>(m.bytes.size());
            std::memcpy(e.body, m.bytes.data(), m.bytes.size());
            lv2_atom_sequence_append_event(seq, capacity, &e.head);
        }
    }
}

void Lv2Instance::endBlock(std::vector<MidiAt>* out)
{
    notifyAtoms.clear();
    for (Port& p : ports)
    {
        if (!p.atom || p.input)
            continue;
        const auto* seq = reinterpret_cast<const LV2_Atom_Sequence*>(p.buffer.data());
        const bool notify = p.symbol == "notify";
        LV2_ATOM_SEQUENCE_FOREACH(seq, ev)
        {
            const auto* body = reinterpret_cast<const uint8_t*>(&ev->body + 1);
            if (notify)
            {
                const auto* whole = reinterpret_cast<const uint8_t*>(&ev->body);
                notifyAtoms.emplace_back(whole, whole + sizeof(LV2_Atom) + ev->body.size);
            }
            else if (out && ev->body.type == midiEvent)
                out->push_back({static_cast<uint32_t>(ev->time.frames),
                                std::vector<uint8_t>(body, body + ev->body.size)});
        }
    }
}

void Lv2Instance::run(uint32_t frames, const std::vector<MidiAt>& in, std::vector<MidiAt>* out)
{
    beginBlock(frames, in);
    runOnly(frames);
    endBlock(out);
}

const void* Lv2Instance::portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type)
{
    auto* me = static_cast<Lv2Instance*>(self);
    Port* p = me->port(symbol);
    if (!p->control || !p->input)
    {
        *size = 0;
        *type = 0;
        return nullptr;
    }
    *size = sizeof(float);
    *type = me->atomFloat;
    return &p->value;
}

void Lv2Instance::setPortValue(const char* symbol, void* self, const void* value, uint32_t size,
                               uint32_t type)
{
    auto* me = static_cast<Lv2Instance*>(self);
    if (type == me->atomFloat && size == sizeof(float))
        me->port(symbol)->value = *static_cast<const float*>(value);
}

std::string Lv2Instance::saveState()
{
    LilvState* state =
        lilv_state_new_from_instance(plugin, instance, host.urids().mapFeature(), nullptr, nullptr,
                                     nullptr, nullptr, &Lv2Instance::portValue, this, 0, nullptr);
    char* text =
        lilv_state_to_string(host.world(), host.urids().mapFeature(), host.urids().unmapFeature(),
                             state, "urn:barvox:test", nullptr);
    std::string result = text ? text : "";
    lilv_free(text);
    lilv_state_free(state);
    return result;
}

bool Lv2Instance::restoreState(const std::string& text)
{
    LilvState* state =
        lilv_state_new_from_string(host.world(), host.urids().mapFeature(), text.c_str());
    if (!state)
        return false;
    lilv_state_restore(state, instance, &Lv2Instance::setPortValue, this, 0, nullptr);
    lilv_state_free(state);
    return true;
}

} // namespace vxm::barvox::lv2test
