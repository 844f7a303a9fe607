// One block of process() input and output as a host prepares it: stereo audio in and out,
// parameter changes and event lists, all wired into a ProcessData.
#pragma once

#include "host/EventList.h"
#include "host/ParameterChanges.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <vector>

namespace mfk::host
{

class ProcessBlock
{
public:
    explicit ProcessBlock(Steinberg::int32 maxSamples = 512);
    ProcessBlock(const ProcessBlock&) = delete;
    ProcessBlock& operator=(const ProcessBlock&) = delete;

    // Empties the outputs (out events, out parameters, output silence flags) and wires every
    // pointer of data for a block of numSamples (at most maxSamples) at the given sample size.
    // The inputs (in events, in parameters, input audio) stay as the test filled them.
    Steinberg::Vst::ProcessData&
    prepare(Steinberg::int32 numSamples,
            Steinberg::Vst::SymbolicSampleSizes size = Steinberg::Vst::kSample32);

    float* in(int ch) { return in32[static_cast<size_t>(ch)].data(); }
    float* out(int ch) { return out32[static_cast<size_t>(ch)].data(); }
    double* in64(int ch);
    double* out64(int ch);

    Steinberg::int32 maxSamples() const { return capacity; }

    ParameterChanges inParams, outParams;
    EventList inEvents, outEvents;
    Steinberg::Vst::ProcessContext context{};
    Steinberg::Vst::AudioBusBuffers inputBus{}, outputBus{};
    Steinberg::Vst::ProcessData data;

private:
    void ensure64();

    Steinberg::int32 capacity;
    std::vector<float> in32[2], out32[2];
    std::vector<double> in64Buf[2], out64Buf[2];
    float* in32Ptr[2]{};
    float* out32Ptr[2]{};
    double* in64Ptr[2]{};
    double* out64Ptr[2]{};
};

} // namespace mfk::host
