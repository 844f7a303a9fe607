// Host-side parameter change list for tests, as a host hands it to process() or collects
// a processor's output parameters.
#pragma once

#include "host/ParamValueQueue.h"
#include "pluginterfaces/base/smartpointer.h"

#include <vector>

namespace mfk::host
{

class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    ParameterChanges();
    virtual ~ParameterChanges() = default;

    Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index)
        SMTG_OVERRIDE;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API
    addParameterData(const Steinberg::Vst::ParamID& id, Steinberg::int32& index) SMTG_OVERRIDE;

    // Adds one point, creating the parameter's queue when needed; ignores the refuse flags.
    void add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
             Steinberg::Vst::ParamValue value);
    // The queue of id, or null.
    ParamValueQueue* find(Steinberg::Vst::ParamID id);
    // Empties the list; the queue objects are kept for reuse, so refilling within the earlier
    // size does not allocate.
    void clear();

    bool refuseAdd = false;    // addParameterData answers null for an id without a queue
    bool refusePoints = false; // every queue answers kResultFalse to addPoint

    DECLARE_FUNKNOWN_METHODS

private:
    ParamValueQueue* queueFor(Steinberg::Vst::ParamID id, Steinberg::int32& index);

    std::vector<Steinberg::IPtr<ParamValueQueue>> queues; // [0, used) are in the list
    size_t used = 0;
};

} // namespace mfk::host
