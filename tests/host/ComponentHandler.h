// A component handler that records what an edit controller tells its host, in order; it can
// also drop edits of chosen parameters, as some hosts do.
#pragma once

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstddef>
#include <functional>
#include <set>
#include <vector>

namespace mfk::host
{

class ComponentHandler : public Steinberg::Vst::IComponentHandler,
                         public Steinberg::Vst::IComponentHandler2
{
public:
    struct Call
    {
        enum Kind
        {
            Begin,
            Perform,
            End,
            Restart,
            GroupStart,
            GroupFinish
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

    // IComponentHandler2: setDirty is counted, group edits are recorded, editor requests are
    // refused.
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API startGroupEdit() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API finishGroupEdit() SMTG_OVERRIDE;

    size_t count(Call::Kind kind) const;

    // From now on performEdit of every parameter of controller that is neither automatable nor
    // read-only is answered kResultOk and dropped unrecorded, as a host that lists only those
    // two kinds does.
    void dropEditsOfUnlistedParameters(Steinberg::Vst::IEditController* controller);
    std::set<Steinberg::Vst::ParamID> droppedIds;
    size_t droppedPerforms = 0;
    size_t dirtyTrue = 0, dirtyFalse = 0;

    std::vector<Call> calls;
    // Runs inside restartComponent, after the call is recorded.
    std::function<void(Steinberg::int32 flags)> onRestart;

    DECLARE_FUNKNOWN_METHODS
};

} // namespace mfk::host
