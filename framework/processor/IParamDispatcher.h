// How the processor base hands parameter values to the product. Values are normalized and
// within [0, 1]; every call runs on the audio thread.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

namespace mfk
{

class IParamDispatcher
{
public:
    virtual ~IParamDispatcher() = default;

    virtual void onParam(Steinberg::Vst::ParamID id, double value,
                         Steinberg::int32 sampleOffset) = 0;
    virtual void onSetting(Steinberg::Vst::ParamID id, double value,
                           Steinberg::int32 sampleOffset) = 0;
    virtual void onTrigger(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset) = 0;
    virtual void onBlockParam(Steinberg::Vst::ParamID id, double value) = 0;
};

} // namespace mfk
