#include "host/ProcessBlock.h"

#include <algorithm>

namespace mfk::host
{

using namespace Steinberg;

ProcessBlock::ProcessBlock(int32 maxSamples) : capacity(std::max<int32>(maxSamples, 0))
{
    for (int ch = 0; ch < 2; ++ch)
    {
        in32[ch].assign(static_cast<size_t>(capacity), 0.f);
        out32[ch].assign(static_cast<size_t>(capacity), 0.f);
        in32Ptr[ch] = in32[ch].data();
        out32Ptr[ch] = out32[ch].data();
    }
    context.sampleRate = 48000.0;
    context.tempo = 120.0;
    context.state = Vst::ProcessContext::kTempoValid;
    prepare(0);
}

void ProcessBlock::ensure64()
{
    if (!in64Buf[0].empty() || capacity == 0)
        return;
    for (int ch = 0; ch < 2; ++ch)
    {
        in64Buf[ch].assign(static_cast<size_t>(capacity), 0.0);
        out64Buf[ch].assign(static_cast<size_t>(capacity), 0.0);
        in64Ptr[ch] = in64Buf[ch].data();
        out64Ptr[ch] = out64Buf[ch].data();
    }
}

double* ProcessBlock::in64(int ch)
{
    ensure64();
    return in64Ptr[ch];
}

double* ProcessBlock::out64(int ch)
{
    ensure64();
    return out64Ptr[ch];
}

Vst::ProcessData& ProcessBlock::prepare(int32 numSamples, Vst::SymbolicSampleSizes size)
{
    if (size == Vst::kSample64)
        ensure64();
    outEvents.clear();
    outParams.clear();

    inputBus.numChannels = 2;
    outputBus.numChannels = 2;
    outputBus.silenceFlags = 0;
    if (size == Vst::kSample64)
    {
        inputBus.channelBuffers64 = in64Ptr;
        outputBus.channelBuffers64 = out64Ptr;
    }
    else
    {
        inputBus.channelBuffers32 = in32Ptr;
        outputBus.channelBuffers32 = out32Ptr;
    }

    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = size;
    data.numSamples = std::min(std::max<int32>(numSamples, 0), capacity);
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = &inParams;
    data.outputParameterChanges = &outParams;
    data.inputEvents = &inEvents;
    data.outputEvents = &outEvents;
    data.processContext = &context;
    return data;
}

} // namespace mfk::host
