// Host-side parameter queue for tests: one parameter's points of a block, kept in order of arrival.
#pragma once

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <utility>
#include <vector>

namespace mfk::host
{

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ParamValueQueue(Steinberg::Vst::ParamID id);
    virtual ~ParamValueQueue() = default;

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) SMTG_OVERRIDE;

    // (sampleOffset, value) in the order they were added.
    const std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>>& points() const
    {
        return pointList;
    }
    // Gives the queue to another parameter, dropping its points but keeping their storage.
    void reset(Steinberg::Vst::ParamID newId);

    // While true, addPoint answers kResultFalse and keeps nothing.
    bool refuseAdd = false;
    // Set by the owning ParameterChanges so its refusePoints flag reaches every queue.
    const bool* ownerRefuse = nullptr;

    DECLARE_FUNKNOWN_METHODS

private:
    Steinberg::Vst::ParamID id;
    std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> pointList;
};

} // namespace mfk::host
