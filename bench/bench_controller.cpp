// The product controller's start-up cost: initialize with its 2116 parameters, and the restore
// of a product processor state.
#include "framework/core/ProcessorState.h"
#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace Steinberg;
using vxm::barvox::BarvoxController;

void controllerInitialize(benchmark::State& state)
{
    Vst::HostApplication host; // counts no references
    for (auto _ : state)
    {
        auto controller = owned(new BarvoxController);
        if (controller->initialize(&host) != kResultOk)
            state.SkipWithError("initialize failed");
        benchmark::DoNotOptimize(controller->getParameterCount());
        state.PauseTiming();
        controller->terminate();
        controller = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(controllerInitialize)->Unit(benchmark::kMicrosecond);

void controllerSetComponentState(benchmark::State& state)
{
    Vst::HostApplication host; // counts no references
    auto controller = owned(new BarvoxController);
    controller->initialize(&host);

    // Two product states as the processor writes them (its 27 input parameters), restored in
    // turn so that every restore really changes every parameter.
    MemoryStream streams[2];
    for (int s = 0; s < 2; ++s)
    {
        std::vector<mfk::StateEntry> entries;
        for (const auto& def : vxm::barvox::kParams)
            if (def.access != mfk::ParamAccess::Output)
                entries.push_back({def.id, s == 0 ? 0.25 : 0.5});
        mfk::writeState(&streams[s], mfk::kStateVersion, entries.data(), entries.size());
    }

    int k = 0;
    for (auto _ : state)
    {
        MemoryStream& stream = streams[k++ & 1];
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        if (controller->setComponentState(&stream) != kResultOk)
            state.SkipWithError("setComponentState failed");
    }
    controller->terminate();
}
BENCHMARK(controllerSetComponentState)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
