#include "framework/processor/PluginBaseCommon.h"

#include "framework/core/EditMessage.h"
#include "framework/core/MidiIds.h"
#include "framework/core/ProcessorState.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cmath>
#include <cstring>
#include <new>

namespace mfk
{

using namespace Steinberg;
using namespace Steinberg::Vst;

PluginBaseCommon::PluginBaseCommon() noexcept
    : inputParams{}, inputParamCount(0), acceptsParams(false), acceptsSettings(false),
      acceptsTriggers(false), processingFailed(false), valuesChanged(false), outputParamIds{},
      outputParamCount(0), outputParamValues{}, outputDirty(0)
{
    for (auto& value : currentValues)
        value.store(0.0, std::memory_order_relaxed);
}

tresult PLUGIN_API PluginBaseCommon::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (!iid)
    {
        *obj = nullptr;
        return kInvalidArgument;
    }
    return AudioEffect::queryInterface(iid, obj);
}

tresult PLUGIN_API PluginBaseCommon::initialize(FUnknown* context)
{
    // The SDK refuses a second call only when the first brought a context; without one the
    // buses would be added twice.
    if (!audioInputs.empty())
        return kResultFalse;
    const tresult result = AudioEffect::initialize(context);
    if (result != kResultOk)
        return result;
    try
    {
        addAudioInput(STR16("Stereo In"), SpeakerArr::kStereo);
        addAudioOutput(STR16("Stereo Out"), SpeakerArr::kStereo);
        addEventInput(STR16("MIDI In"), 16);
        addEventOutput(STR16("MIDI Out"), 16);
        processContextRequirements.needTempo().needTimeSignature().needTransportState();
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kInternalError;
    }
    return kResultOk;
}

tresult PLUGIN_API PluginBaseCommon::terminate()
{
    return AudioEffect::terminate();
}

tresult PLUGIN_API PluginBaseCommon::notify(IMessage* message)
{
    const char* id = message ? message->getMessageID() : nullptr;
    if (id && std::strcmp(id, kCcMapMessageId) == 0)
        return queues.handleCcMapMessage(message);
    ParamEdit edit;
    if (readParamEdit(message, edit))
    {
        // Stored at once, so a state saved before the next block holds the edit.
        if (const int k = inputIndex(edit.id); k >= 0)
        {
            currentValues[k].store(edit.value, std::memory_order_relaxed);
            handOver.post(static_cast<size_t>(k));
            return kResultOk;
        }
        if (const int k = settings.indexOf(edit.id); k >= 0)
        {
            const auto index = static_cast<size_t>(k);
            settings.post(index, settingPlain(settings.row(index), edit.value));
            return kResultOk;
        }
        return kInvalidArgument;
    }
    // The SDK's text-message handler reads the attributes without looking.
    if (message && !message->getAttributes())
        return kResultFalse;
    return AudioEffect::notify(message);
}

tresult PLUGIN_API PluginBaseCommon::getControllerClassId(TUID classId)
{
    if (!classId)
        return kInvalidArgument;
    return AudioEffect::getControllerClassId(classId);
}

tresult PLUGIN_API PluginBaseCommon::setActive(TBool state)
{
    if (state)
        processingFailed = false;
    return AudioEffect::setActive(state);
}

tresult PLUGIN_API PluginBaseCommon::getState(IBStream* stream)
{
    StateEntry entries[kMaxInputParams + SettingStore::kMaxSettings];
    for (uint64_t k = 0; k < inputParamCount; ++k)
        entries[k] = {inputParams[k].id, currentValues[k].load(std::memory_order_relaxed)};
    // Settings at their default are left out, so a default instance writes what it always did.
    const size_t count = inputParamCount + settings.writeEntries(entries + inputParamCount,
                                                                 SettingStore::kMaxSettings);
    return writeState(stream, kStateVersion, entries, count);
}

tresult PLUGIN_API PluginBaseCommon::setState(IBStream* stream)
{
    try
    {
        StateEntry entries[kStateApplyLimit];
        const StateReadResult read = readState(stream, entries, kStateApplyLimit);
        if (!read.valid)
            return kResultFalse;
        const bool applied =
            applyStateEntries(entries, read.count, settings,
                              [this](const StateEntry& entry)
                              {
                                  const int k = inputIndex(entry.id);
                                  if (k < 0 || !(entry.value >= 0 && entry.value <= 1))
                                      return false;
                                  currentValues[k].store(entry.value, std::memory_order_relaxed);
                                  return true;
                              });
        if (applied)
        {
            settings.postAll();
            valuesChanged.store(true, std::memory_order_release);
        }
        return kResultOk;
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult PLUGIN_API PluginBaseCommon::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                        SpeakerArrangement* outputs, int32 numOuts)
{
    if (numIns != 1 || numOuts != 1 || !inputs || !outputs || inputs[0] != SpeakerArr::kStereo ||
        outputs[0] != SpeakerArr::kStereo)
        return kResultFalse;
    return AudioEffect::setBusArrangements(inputs, numIns, outputs, numOuts);
}

tresult PLUGIN_API PluginBaseCommon::canProcessSampleSize(int32 size)
{
    return size == kSample32 ? kResultTrue : kResultFalse;
}

int PluginBaseCommon::inputIndex(ParamID id) const noexcept
{
    for (uint64_t k = 0; k < inputParamCount; ++k)
        if (inputParams[k].id == id)
            return static_cast<int>(k);
    return -1;
}

int PluginBaseCommon::outputIndex(ParamID id) const noexcept
{
    for (uint64_t k = 0; k < outputParamCount; ++k)
        if (outputParamIds[k] == id)
            return static_cast<int>(k);
    return -1;
}

bool PluginBaseCommon::registerParams(const ParamDef* table, size_t count) noexcept
{
    if (!table && count != 0)
        return false;
    for (size_t r = 0; r < count; ++r)
    {
        const ParamDef& row = table[r];
        if (!isRowValid(row))
            return false;
        const bool ok =
            row.access == ParamAccess::Output ? registerOutput(row) : registerInput(row);
        if (!ok)
            return false;
    }
    return true;
}

bool PluginBaseCommon::registerSettings(const SettingDef* table, size_t count) noexcept
{
    if (!table && count != 0)
        return false;
    for (size_t r = 0; r < count; ++r)
    {
        const uint32_t id = table[r].id;
        if (inputIndex(id) >= 0 || outputIndex(id) >= 0 || !settings.add(table[r]))
            return false;
    }
    return true;
}

bool PluginBaseCommon::registerOutput(const ParamDef& row) noexcept
{
    if (outputParamCount >= kMaxOutputParams || isReservedParam(row.id) ||
        outputIndex(row.id) >= 0 || inputIndex(row.id) >= 0)
        return false;
    outputParamIds[outputParamCount] = row.id;
    outputParamValues[outputParamCount] = 0;
    ++outputParamCount;
    return true;
}

bool PluginBaseCommon::registerInput(const ParamDef& row) noexcept
{
    const auto dispatch = static_cast<uint8_t>(row.dispatch);
    const bool allowed =
        row.dispatch == ParamDispatch::Trigger
            ? acceptsTriggers
            : acceptsParams && (row.dispatch != ParamDispatch::Setting || acceptsSettings);
    if (!allowed || dispatch > 3 || inputParamCount >= kMaxInputParams || isReservedParam(row.id) ||
        inputIndex(row.id) >= 0)
        return false;
    const double normalized = normalizedFromPlain(row, row.defaultValue);
    if (!(normalized >= 0 && normalized <= 1))
        return false;
    inputParams[inputParamCount] = {row.id, row.dispatch, normalized};
    currentValues[inputParamCount].store(normalized, std::memory_order_relaxed);
    ++inputParamCount;
    return true;
}

bool PluginBaseCommon::publishOutputParam(ParamID id, double normalized) noexcept
{
    const int k = outputIndex(id);
    if (k < 0 || std::isnan(normalized))
        return false;
    outputParamValues[k] = normalized < 0 ? 0 : (normalized > 1 ? 1 : normalized);
    outputDirty.fetch_or(1u << k, std::memory_order_acq_rel);
    return true;
}

void PluginBaseCommon::flushOutputParams(IParameterChanges* changes) noexcept
{
    if (!changes || outputDirty.load(std::memory_order_relaxed) == 0)
        return;
    const uint32_t dirty = outputDirty.exchange(0, std::memory_order_acq_rel);
    uint32_t refused = 0;
    for (uint64_t k = 0; k < outputParamCount; ++k)
    {
        const uint32_t bit = 1u << k;
        if (!(dirty & bit))
            continue;
        int32 queueIndex = 0;
        IParamValueQueue* queue = changes->addParameterData(outputParamIds[k], queueIndex);
        int32 pointIndex = 0;
        if (!queue || queue->addPoint(0, outputParamValues[k], pointIndex) != kResultOk)
            refused |= bit;
    }
    if (refused)
        outputDirty.fetch_or(refused, std::memory_order_acq_rel);
}

void PluginBaseCommon::passAudio(ProcessData& data) noexcept
{
    if (!data.outputs || data.numOutputs < 1)
        return;
    size_t sampleBytes = 0;
    if (data.symbolicSampleSize == kSample32)
        sampleBytes = sizeof(Sample32);
    else if (data.symbolicSampleSize == kSample64)
        sampleBytes = sizeof(Sample64);
    const size_t bytes =
        static_cast<size_t>(data.numSamples > 0 ? data.numSamples : 0) * sampleBytes;

    const AudioBusBuffers* in = nullptr;
    int32 inChannels = 0;
    if (data.symbolicSampleSize == kSample32 && data.inputs && data.numInputs >= 1 &&
        data.inputs[0].channelBuffers32)
    {
        in = &data.inputs[0];
        inChannels = in->numChannels;
    }
    AudioBusBuffers& out = data.outputs[0];
    // The channel arrays of both sample sizes share one pointer.
    void** outBuffers = reinterpret_cast<void**>(out.channelBuffers32);
    const int32 outChannels = outBuffers ? out.numChannels : 0;

    uint64 silence = 0;
    for (int32 ch = 0; ch < outChannels; ++ch)
    {
        const uint64 bit = ch < 64 ? uint64(1) << ch : 0;
        void* dst = outBuffers[ch];
        const void* src = (in && ch < inChannels) ? in->channelBuffers32[ch] : nullptr;
        if (src)
        {
            if (dst && dst != src)
                std::memmove(dst, src, bytes);
            if (!dst || (in->silenceFlags & bit))
                silence |= bit;
        }
        else
        {
            if (dst)
                std::memset(dst, 0, bytes);
            silence |= bit;
        }
    }
    out.silenceFlags = silence;
}

} // namespace mfk
