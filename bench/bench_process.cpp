// process() of a 512-sample stereo block under four loads, next to a plain copy of the same
// audio buffers (the floor); the closing lines give each load's ratio to the floor.
#include "bench/ProcessRig.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;

using namespace bench;

namespace
{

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
