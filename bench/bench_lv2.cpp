// The LV2 plug-in's run of a 512-frame block beside the VST 3 processor's process under the
// same typical load (16 wheel messages and 8 notes, on and off): the DSP module of the built
// LV2 bundle loaded as a host loads it, with the load as an atom MIDI sequence. Between the two,
// the VST 3 block with the host's part of it: the same MIDI made into the event list and the
// wheel's parameter points, and the output events read back as MIDI, as barvox-render does.
#include "bench/ProcessRig.h"
#include "bench/TypicalMidi.h"
#include "formats/common/MidiBytes.h"
#include "formats/lv2/Lv2Ports.h"

#include <benchmark/benchmark.h>
#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace bench;

namespace
{

using vxm::barvox::lv2::PortRole;
constexpr uint32_t kPorts = vxm::barvox::lv2::kPorts.size();
constexpr uint32_t kAtomBytes = 32768;

std::vector<std::string> uris;
LV2_URID mapUri(LV2_URID_Map_Handle, const char* uri)
{
    for (size_t i = 0; i < uris.size(); ++i)
        if (uris[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris.emplace_back(uri);
    return static_cast<LV2_URID>(uris.size());
}

struct Lv2Rig
{
    Lv2Rig()
    {
        const std::string path = std::string(MFK_LV2_BUNDLE_DIR) + "/vxm_barvox_dsp.so";
        library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        auto* entry =
            library ? reinterpret_cast<LV2_Descriptor_Function>(dlsym(library, "lv2_descriptor"))
                    : nullptr;
        descriptor = entry ? entry(0) : nullptr;
        if (!descriptor)
            return;
        const LV2_Feature mapFeature{LV2_URID__map, &map};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        handle = descriptor->instantiate(descriptor, 48000, MFK_LV2_BUNDLE_DIR, features);
        if (!handle)
            return;
        for (uint32_t p = 0; p < kPorts; ++p)
        {
            const auto& row = vxm::barvox::lv2::kPorts[p];
            if (row.role == PortRole::Param || row.role == PortRole::Output)
                controls[p] = static_cast<float>(vxm::barvox::findParam(row.id)->defaultValue);
            else if (row.role == PortRole::Setting)
                controls[p] = static_cast<float>(vxm::barvox::findSettingRow(row.id)->defaultValue);
        }
        for (uint32_t p = 0; p < kPorts; ++p)
            descriptor->connect_port(handle, p,
                                     p <= vxm::barvox::lv2::kNotifyPort
                                         ? static_cast<void*>(atoms[p].data())
                                         : static_cast<void*>(&controls[p]));
        fillInput();
        descriptor->activate(handle);
    }
    ~Lv2Rig()
    {
        if (handle)
        {
            descriptor->deactivate(handle);
            descriptor->cleanup(handle);
        }
        if (library)
            dlclose(library);
    }

    void fillInput()
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, &map);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atoms[0].data()), kAtomBytes);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);
        const LV2_URID midi = mapUri(nullptr, LV2_MIDI__MidiEvent);
        for (const MidiMessage& m : typicalMidi(kBlock))
        {
            lv2_atom_forge_frame_time(&forge, m.frame);
            lv2_atom_forge_atom(&forge, 3, midi);
            lv2_atom_forge_write(&forge, m.bytes, 3);
        }
        lv2_atom_forge_pop(&forge, &frame);
    }

    void run()
    {
        for (int p = 1; p < 3; ++p)
        {
            auto* out = reinterpret_cast<LV2_Atom*>(atoms[p].data());
            out->size = kAtomBytes - sizeof(LV2_Atom);
            out->type = 0;
        }
        descriptor->run(handle, kBlock);
    }

    LV2_URID_Map map{nullptr, mapUri};
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<uint64_t> atoms[3] = {std::vector<uint64_t>(kAtomBytes / 8),
                                      std::vector<uint64_t>(kAtomBytes / 8),
                                      std::vector<uint64_t>(kAtomBytes / 8)};
    float controls[kPorts] = {};
};

void BM_Vst3Process(benchmark::State& state)
{
    Rig rig(Typical);
    for (auto _ : state)
    {
        ProcessData& data = rig.block.prepare(kBlock);
        benchmark::DoNotOptimize(rig.processor->process(data));
        benchmark::ClobberMemory();
    }
    state.SetLabel(kLoadNames[Typical]);
}
BENCHMARK(BM_Vst3Process);

void BM_Vst3HostBlock(benchmark::State& state)
{
    Rig rig(NoEvents);
    const std::vector<MidiMessage> midi = typicalMidi(kBlock);
    size_t bytesOut = 0;
    for (auto _ : state)
    {
        rig.block.inEvents.clear();
        rig.block.inParams.clear();
        for (const MidiMessage& m : midi)
        {
            const mfk::format::HostInput in = mfk::format::hostInputOf(m.bytes, 3);
            if (in.kind == mfk::format::HostInput::Event)
            {
                Event e = in.event;
                e.sampleOffset = m.frame;
                rig.block.inEvents.add(e);
            }
            else if (in.kind == mfk::format::HostInput::Controller)
                rig.block.inParams.add(0x20000 + static_cast<uint32>(in.number) * 16 +
                                           static_cast<uint32>(in.channel),
                                       m.frame, in.value);
        }
        ProcessData& data = rig.block.prepare(kBlock);
        benchmark::DoNotOptimize(rig.processor->process(data));
        for (const Event& e : rig.block.outEvents.events())
        {
            uint8_t bytes[3];
            bytesOut += mfk::format::midiBytesOf(e, bytes);
            benchmark::DoNotOptimize(bytes);
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(bytesOut);
    state.SetLabel(kLoadNames[Typical]);
}
BENCHMARK(BM_Vst3HostBlock);

void BM_Lv2Run(benchmark::State& state)
{
    Lv2Rig rig;
    if (!rig.handle)
    {
        state.SkipWithError("the LV2 DSP module did not load");
        return;
    }
    for (auto _ : state)
    {
        rig.run();
        benchmark::ClobberMemory();
    }
    state.SetLabel(kLoadNames[Typical]);
}
BENCHMARK(BM_Lv2Run);

} // namespace

BENCHMARK_MAIN();
