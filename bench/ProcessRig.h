// The processor of a 512-sample stereo block under one of the benchmarks' loads, as a host
// prepares it: shared by the process benchmark and the LV2 benchmark that sets it beside run.
#pragma once

#include "host/HostKit.h"
#include "product/BarvoxProcessor.h"

namespace bench
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kBlock = 512;

enum Load
{
    NoEvents = 0,
    Typical = 1, // 16 wheel messages and 8 notes (on and off)
    Worst = 2,   // 4096 host events and 4096 parameter points offered
    Sweep = 3,   // 16 small wheel moves, as a player's slow sweep gives
};
inline const char* const kLoadNames[] = {"no events", "16 wheel + 8 notes", "worst case",
                                         "16 small wheel moves"};

// Steps of 1..3 that rise and fall back to the start, so every block continues the last one.
inline constexpr int kSweepSteps[16] = {1, 2, 3, 1, 2, 3, 1, 2, -2, -3, -1, -2, -3, -1, -2, -1};

inline void fillLoad(mfk::host::ProcessBlock& b, Load load)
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

} // namespace bench
