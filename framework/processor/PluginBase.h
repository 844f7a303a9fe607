// The process cycle over a product processor T, and the dispatcher that hands parameter values
// to it. T hides the hooks it needs: applyParam, applySetting, resetOutputs, transportStarted,
// processEvents.
#pragma once

#include "framework/processor/IParamDispatcher.h"
#include "framework/processor/PluginBaseCommon.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <new>

namespace mfk
{

template <class T> class PluginBase : public PluginBaseCommon, public IParamDispatcher
{
public:
    // IComponent
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) SMTG_OVERRIDE
    {
        const Steinberg::tresult result = PluginBaseCommon::setActive(state);
        if (state && result == Steinberg::kResultOk)
        {
            try
            {
                product().resetOutputs();
            }
            catch (const std::bad_alloc&)
            {
                return Steinberg::kOutOfMemory;
            }
            catch (...)
            {
                return Steinberg::kInternalError;
            }
        }
        return result;
    }

    // IAudioProcessor
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) SMTG_OVERRIDE;

    // IParamDispatcher
    void onParam(Steinberg::Vst::ParamID id, double value, Steinberg::int32) override
    {
        store(id, value);
        product().applyParam(id, value);
    }
    void onSetting(Steinberg::Vst::ParamID id, double value, Steinberg::int32) override
    {
        store(id, value);
        product().applyParam(id, value);
        product().resetOutputs();
    }
    void onTrigger(Steinberg::Vst::ParamID, Steinberg::int32) override {}
    void onBlockParam(Steinberg::Vst::ParamID id, double value) override
    {
        store(id, value);
        product().applyParam(id, value);
    }

    // Hooks with working defaults: no engine state, every event passes through. A setting
    // arrives as its plain value at the start of a block (also when it was edited to the value
    // it has); what it makes the product forget is the product's choice. transportStarted runs
    // at the start of the first block in which the host's transport plays after a stop.
    void applyParam(Steinberg::Vst::ParamID, double) noexcept {}
    void applySetting(Steinberg::Vst::ParamID, int32_t) noexcept {}
    void resetOutputs() noexcept {}
    void transportStarted() noexcept {}
    void processEvents(EventQueues& events)
    {
        MidiEvent event;
        while (events.nextEvent(event))
            events.pushOutput(event);
    }

protected:
    explicit PluginBase(const Steinberg::FUID& controllerClassId, bool params = true,
                        bool settings = true, bool triggers = false) noexcept
    {
        acceptsParams = params;
        acceptsSettings = settings;
        acceptsTriggers = triggers;
        setControllerClass(controllerClassId);
    }

private:
    T& product() noexcept { return static_cast<T&>(*this); }

    bool transportPlaying = false;

    void store(Steinberg::Vst::ParamID id, double value) noexcept
    {
        const int k = inputIndex(id);
        if (k >= 0)
            currentValues[k].store(value, std::memory_order_relaxed);
    }

    // Input parameter k's stored value, by its dispatch.
    void deliverStored(uint64_t k)
    {
        const auto id = inputParams[k].id;
        const double value = currentValues[k].load(std::memory_order_relaxed);
        switch (inputParams[k].dispatch)
        {
        case ParamDispatch::Sampled:
            onParam(id, value, 0);
            break;
        case ParamDispatch::PerBlock:
            onBlockParam(id, value);
            break;
        case ParamDispatch::Setting:
            onSetting(id, value, 0);
            break;
        default:
            break;
        }
    }

    // After setState: every input parameter's value again, in list order.
    void redeliverValues()
    {
        for (uint64_t k = 0; k < inputParamCount; ++k)
            deliverStored(k);
    }

    // The settings changed since the last block, in row order.
    void deliverSettings(uint32_t pending)
    {
        for (size_t k = 0; k < settings.count() && pending; ++k, pending >>= 1)
            if (pending & 1)
                product().applySetting(settings.row(k).id, settings.value(k));
    }

    // The host's transport from stopped to playing; a host without a process context never
    // plays.
    void followTransport(const Steinberg::Vst::ProcessContext* context)
    {
        const bool playing =
            context && (context->state & Steinberg::Vst::ProcessContext::kPlaying) != 0;
        if (playing && !transportPlaying)
            product().transportStarted();
        transportPlaying = playing;
    }

    // The values handed over by message since the last block, in list order.
    void deliverHandedOver(uint64_t pending)
    {
        for (uint64_t k = 0; k < inputParamCount && pending; ++k, pending >>= 1)
            if (pending & 1)
                deliverStored(k);
    }

    void passOnly(Steinberg::Vst::ProcessData& data) noexcept
    {
        passAudio(data);
        flushOutputParams(data.outputParameterChanges);
    }
};

template <class T>
Steinberg::tresult PLUGIN_API PluginBase<T>::process(Steinberg::Vst::ProcessData& data)
{
    if (processingFailed || data.symbolicSampleSize != Steinberg::Vst::kSample32)
    {
        passOnly(data);
        return Steinberg::kResultOk;
    }
    try
    {
        // A plain load first: the exchange is a locked instruction, paid only after a setState.
        if (valuesChanged.load(std::memory_order_relaxed) &&
            valuesChanged.exchange(false, std::memory_order_acq_rel))
            redeliverValues();
        if (const uint64_t pending = handOver.take())
            deliverHandedOver(pending);
        if (const uint32_t pending = settings.take())
            deliverSettings(pending);
        followTransport(data.processContext);
        if (data.numSamples <= 0)
        {
            queues.runSampleless(data, inputParams, inputParamCount, this);
            flushOutputParams(data.outputParameterChanges);
            return Steinberg::kResultOk;
        }
        queues.beginBlock(data, inputParams, inputParamCount, this);
        product().processEvents(queues);
        queues.endBlock(data);
    }
    catch (...)
    {
        // The engine may be half-way through a change: from now on only audio passes.
        processingFailed = true;
        passAudio(data);
        return Steinberg::kResultOk;
    }
    passOnly(data);
    return Steinberg::kResultOk;
}

} // namespace mfk
