// A component handler that records what an edit controller tells its host, in order.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace mfk::host
{

class ComponentHandler : public Steinberg::Vst::IComponentHandler
{
public:
    struct Call
    {
        enum Kind
        {
            Begin,
            Perform,
            End,
            Restart
        } kind;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
        Steinberg::int32 flags;
    };

    ComponentHandler();
    virtual ~ComponentHandler() = default;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API performEdit(
        Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) SMTG_OVERRIDE;

    size_t count(Call::Kind kind) const;

    std::vector<Call> calls;
    // Runs inside restartComponent, after the call is recorded.
    std::function<void(Steinberg::int32 flags)> onRestart;

    DECLARE_FUNKNOWN_METHODS
};

} // namespace mfk::host
