// Stand-in for the SDK's helper that collects IProcessContextRequirements flags fluently.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace Steinberg
{
namespace Vst
{

struct ProcessContextRequirements
{
    using Flags = IProcessContextRequirements::Flags;

    ProcessContextRequirements& needSystemTime() { return add(Flags::kNeedSystemTime); }
    ProcessContextRequirements& needContinousTimeSamples()
    {
        return add(Flags::kNeedContinousTimeSamples);
    }
    ProcessContextRequirements& needProjectTimeMusic() { return add(Flags::kNeedProjectTimeMusic); }
    ProcessContextRequirements& needBarPositionMusic() { return add(Flags::kNeedBarPositionMusic); }
    ProcessContextRequirements& needCycleMusic() { return add(Flags::kNeedCycleMusic); }
    ProcessContextRequirements& needSamplesToNextClock()
    {
        return add(Flags::kNeedSamplesToNextClock);
    }
    ProcessContextRequirements& needTempo() { return add(Flags::kNeedTempo); }
    ProcessContextRequirements& needTimeSignature() { return add(Flags::kNeedTimeSignature); }
    ProcessContextRequirements& needChord() { return add(Flags::kNeedChord); }
    ProcessContextRequirements& needFrameRate() { return add(Flags::kNeedFrameRate); }
    ProcessContextRequirements& needTransportState() { return add(Flags::kNeedTransportState); }

    uint32 flags = 0;

private:
    ProcessContextRequirements& add(uint32 f)
    {
        flags |= f;
        return *this;
    }
};

} // namespace Vst
} // namespace Steinberg
