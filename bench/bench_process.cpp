// process() of a 512-sample stereo block under four loads, next to a plain copy of the same
// audio buffers (the floor); the closing lines give each load's ratio to the floor.
#include "host/HostKit.h"
#include "product/BarvoxProcessor.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr int32 kBlock = 512;

enum Load
{
    NoEvents = 0,
    Typical = 1, // 16 wheel messages and 8 notes (on and off)
    Worst = 2,   // 4096 host events and 4096 parameter points offered
    Sweep = 3,   // 16 small wheel moves, as a player's slow sweep gives
};
const char* const kLoadNames[] = {"no events", "16 wheel + 8 notes", "worst case",
                                  "16 small wheel moves"};

// Steps of 1..3 that rise and fall back to the start, so every block continues the last one.
constexpr int kSweepSteps[16] = {1, 2, 3, 1, 2, 3, 1, 2, -2, -3, -1, -2, -3, -1, -2, -1};

void fillLoad(mfk::host::ProcessBlock& b, Load load)
{
    if (load == Typical)
    {
        for (int i = 0; i < 16; ++i)
            b.inParams.add(0x20010, i * 32, (i % 2 ? 127 : 0) / 127.0);
        for (int i = 0; i < 8; ++i)
        {
            b.inEvents.noteOn(i * 64, 0, static_cast<int16>(60 + i), 0.8f);
            b.inEvents.noteOff(i * 64 + 40, 0, static_cast<int16>(60 + i), 0.f);
        }
    }
    else if (load == Worst)
    {
        for (int i = 0; i < 4096; ++i)
        {
            const auto ch = static_cast<int16>(i % 16);
            if (i % 2)
                b.inEvents.noteOff(i % kBlock, ch, static_cast<int16>(i % 128), 0.f);
            else
                b.inEvents.noteOn(i % kBlock, ch, static_cast<int16>(i % 128), 0.9f);
        }
        // Wheel, thru controllers and bend, a caught drawbar, and product parameters.
        const uint32 ids[] = {0x20010, 0x20073, 0x20812, 0x20180, 100, 114, 121, 105};
        for (int i = 0; i < 4096; ++i)
            b.inParams.add(ids[i % 8], (i * 7) % kBlock, (i % 128) / 127.0);
    }
    else if (load == Sweep)
    {
        // Around 64 the default registrations move six drawbars by one position each way.
        int wheel = 60;
        for (int i = 0; i < 16; ++i)
        {
            wheel += kSweepSteps[i];
            b.inParams.add(0x20010, i * 32, wheel / 127.0);
        }
    }
}

struct Rig
{
    explicit Rig(Load load)
    {
        auto* unknown = vxm::barvox::BarvoxProcessor::createInstance(nullptr);
        processor = owned(static_cast<IAudioProcessor*>(unknown));
        component = FUnknownPtr<IComponent>(processor);
        component->initialize(&host);
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < kBlock; ++i)
                block.in(ch)[i] = static_cast<float>(i % 97) / 97.f - 0.5f;
        fillLoad(block, load);
    }
    ~Rig()
    {
        component->setActive(false);
        component->terminate();
    }

    HostApplication host;
    mfk::host::ProcessBlock block{kBlock};
    IPtr<IAudioProcessor> processor;
    IPtr<IComponent> component;
};

void BM_CopyFloor(benchmark::State& state)
{
    mfk::host::ProcessBlock block(kBlock);
    for (auto _ : state)
    {
        for (int ch = 0; ch < 2; ++ch)
            std::memcpy(block.out(ch), block.in(ch), kBlock * sizeof(float));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFloor);

// The host's per-block preparation of the output lists is part of each iteration.
void BM_Process(benchmark::State& state)
{
    Rig rig(static_cast<Load>(state.range(0)));
    for (auto _ : state)
    {
        ProcessData& data = rig.block.prepare(kBlock);
        benchmark::DoNotOptimize(rig.processor->process(data));
        benchmark::ClobberMemory();
    }
    state.SetLabel(kLoadNames[state.range(0)]);
}
BENCHMARK(BM_Process)->Arg(NoEvents)->Arg(Typical)->Arg(Worst)->Arg(Sweep);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("BM_CopyFloor");
    if (floor == reporter.times.end() || floor->second <= 0)
        return 0;
    for (int load = NoEvents; load <= Sweep; ++load)
    {
        const auto it = reporter.times.find("BM_Process/" + std::to_string(load));
        if (it != reporter.times.end())
            std::printf("ratio process / copy, %s: %.1f\n", kLoadNames[load],
                        it->second / floor->second);
    }
    benchmark::Shutdown();
    return 0;
}
