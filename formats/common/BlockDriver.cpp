#include "formats/common/BlockDriver.h"

#include "formats/common/MidiBytes.h"

#include <algorithm>
#include <cstring>
#include <sched.h>

namespace mfk::format
{

using namespace Steinberg;

BlockDriver::BlockDriver(Vst::IAudioProcessor* processor_, int32 maxFrames_, double sampleRate)
    : processor(processor_), maxFrames(std::max<int32>(maxFrames_, 1)),
      silence(static_cast<size_t>(maxFrames) * 4, 0.f)
{
    const auto n = static_cast<size_t>(maxFrames);
    inChannels[0] = silence.data();
    inChannels[1] = silence.data() + n;
    outChannels[0] = silence.data() + 2 * n;
    outChannels[1] = silence.data() + 3 * n;
    inBus.numChannels = outBus.numChannels = 2;
    inBus.channelBuffers32 = inChannels;
    outBus.channelBuffers32 = outChannels;
    inBus.silenceFlags = 3;

    processContext.sampleRate = sampleRate;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = &inParams;
    data.outputParameterChanges = &outParams;
    data.inputEvents = &inEvents;
    data.outputEvents = &outMidi;
    data.processContext = &processContext;
}

void BlockDriver::setMidiMap(const MidiMap& map)
{
    for (;;)
    {
        uint8_t expected = Idle;
        if (mapState.compare_exchange_strong(expected, Writing, std::memory_order_acquire))
            break;
        expected = Staged;
        if (mapState.compare_exchange_strong(expected, Writing, std::memory_order_acquire))
            break;
        sched_yield(); // a period is copying the map staged before
    }
    stagedMap = map;
    mapState.store(Staged, std::memory_order_release);
}

void BlockDriver::takeStagedMap() noexcept
{
    uint8_t expected = Staged;
    if (mapState.load(std::memory_order_relaxed) != Staged ||
        !mapState.compare_exchange_strong(expected, Applying, std::memory_order_acquire))
        return;
    std::memcpy(&activeMap, &stagedMap, sizeof(activeMap));
    mapState.store(Idle, std::memory_order_release);
}

void BlockDriver::begin(int32 frames) noexcept
{
    takeStagedMap();
    inEvents.clear();
    outMidi.clear();
    inParams.clear();
    outParams.clear();
    data.numSamples = std::clamp<int32>(frames, 0, maxFrames);
}

bool BlockDriver::addMidi(int32 frame, const uint8_t* bytes, size_t size) noexcept
{
    bool taken = false;
    bool mapped = true;
    const bool known = readHostInput(
        bytes, size,
        [&]
        {
            Vst::Event* e = inEvents.append(frame);
            taken = e != nullptr;
            return e;
        },
        [&](Steinberg::int16 channel, Steinberg::int16 number, double value)
        {
            const Vst::ParamID id = activeMap.find(channel, number);
            mapped = id != Vst::kNoParamId;
            taken = mapped && inParams.add(id, frame, value);
        });
    if (!known || !mapped)
        return false;
    if (!taken)
        droppedCount.fetch_add(1, std::memory_order_relaxed);
    return taken;
}

bool BlockDriver::addParam(Vst::ParamID id, int32 frame, double normalized) noexcept
{
    if (inParams.add(id, frame, normalized))
        return true;
    droppedCount.fetch_add(1, std::memory_order_relaxed);
    return false;
}

tresult BlockDriver::process() noexcept
{
    processContext.continousTimeSamples = framesRun;
    processContext.state |= Vst::ProcessContext::kContTimeValid;
    framesRun += data.numSamples;
    outBus.silenceFlags = 0;
    return processor->process(data);
}

} // namespace mfk::format
