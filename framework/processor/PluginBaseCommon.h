// Base of every processor of the family: the fixed bus layout, parameter registration, audio
// pass-through, output parameters and the stored state. PluginBase<T> adds the process cycle.
#pragma once

#include "framework/core/ParamDef.h"
#include "framework/core/SettingStore.h"
#include "framework/processor/EventQueues.h"
#include "framework/processor/InputParam.h"
#include "framework/processor/ParamHandOver.h"

#include "public.sdk/source/vst/vstaudioeffect.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfk
{

class PluginBaseCommon : public Steinberg::Vst::AudioEffect
{
public:
    static constexpr size_t kMaxInputParams = EventQueues::kMaxInputParams;
    static constexpr size_t kMaxOutputParams = 32;

    // FUnknown: null arguments are refused instead of read or written through.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                 void** obj) SMTG_OVERRIDE;

    // IPluginBase
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API terminate() SMTG_OVERRIDE;

    // IConnectionPoint
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    // IComponent
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* stream) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* stream) SMTG_OVERRIDE;

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 size) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE { return 0; }
    Steinberg::uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE { return 0; }

    // Audio thread: stores a new value of an output parameter and marks it for the host.
    bool publishOutputParam(Steinberg::Vst::ParamID id, double normalized) noexcept;

protected:
    PluginBaseCommon() noexcept;

    // Fills the input and output lists from a table; stops at the first row it refuses.
    bool registerParams(const ParamDef* table, size_t count) noexcept;
    // The settings outside the host's parameters (after the parameters); stops at the first row
    // it refuses, among them rows whose id is a parameter's.
    bool registerSettings(const SettingDef* table, size_t count) noexcept;

    void passAudio(Steinberg::Vst::ProcessData& data) noexcept;
    void flushOutputParams(Steinberg::Vst::IParameterChanges* changes) noexcept;

    // Index in inputParams / outputParamIds, or -1.
    int inputIndex(Steinberg::Vst::ParamID id) const noexcept;
    int outputIndex(Steinberg::Vst::ParamID id) const noexcept;

    EventQueues queues;
    InputParam inputParams[kMaxInputParams];
    uint64_t inputParamCount;
    bool acceptsParams;
    bool acceptsSettings;
    bool acceptsTriggers;
    bool processingFailed;
    // Written by the audio thread and by setState while a block may run: atomic, relaxed.
    std::atomic<double> currentValues[kMaxInputParams];
    std::atomic<bool> valuesChanged;
    // Edits the controller sent by message, for the next block to deliver.
    ParamHandOver handOver;
    // Edited by message too, stored in the state after the parameters, delivered through
    // applySetting.
    SettingStore settings;
    uint32_t outputParamIds[kMaxOutputParams];
    uint64_t outputParamCount;
    double outputParamValues[kMaxOutputParams];
    std::atomic<uint32_t> outputDirty;

private:
    bool registerOutput(const ParamDef& row) noexcept;
    bool registerInput(const ParamDef& row) noexcept;
};

} // namespace mfk
