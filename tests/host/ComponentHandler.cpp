#include "host/ComponentHandler.h"

#include <algorithm>

namespace mfk::host
{

using namespace Steinberg;

IMPLEMENT_REFCOUNT(ComponentHandler)

tresult PLUGIN_API ComponentHandler::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IComponentHandler)
    QUERY_INTERFACE(iid, obj, Vst::IComponentHandler::iid, Vst::IComponentHandler)
    QUERY_INTERFACE(iid, obj, Vst::IComponentHandler2::iid, Vst::IComponentHandler2)
    *obj = nullptr;
    return kNoInterface;
}

ComponentHandler::ComponentHandler(){FUNKNOWN_CTOR}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id)
{
    calls.push_back({Call::Begin, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    if (droppedIds.count(id))
    {
        ++droppedPerforms;
        return kResultOk;
    }
    calls.push_back({Call::Perform, id, valueNormalized, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit(Vst::ParamID id)
{
    calls.push_back({Call::End, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent(int32 flags)
{
    calls.push_back({Call::Restart, 0, 0.0, flags});
    if (onRestart)
        onRestart(flags);
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::setDirty(TBool state)
{
    ++(state ? dirtyTrue : dirtyFalse);
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::requestOpenEditor(FIDString /*name*/)
{
    return kNotImplemented;
}

tresult PLUGIN_API ComponentHandler::startGroupEdit()
{
    calls.push_back({Call::GroupStart, Vst::kNoParamId, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::finishGroupEdit()
{
    calls.push_back({Call::GroupFinish, Vst::kNoParamId, 0.0, 0});
    return kResultOk;
}

void ComponentHandler::dropEditsOfUnlistedParameters(Vst::IEditController* controller)
{
    droppedIds.clear();
    const int32 n = controller ? controller->getParameterCount() : 0;
    for (int32 i = 0; i < n; ++i)
    {
        Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if ((info.flags & (Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsReadOnly)) ==
            0)
            droppedIds.insert(info.id);
    }
}

size_t ComponentHandler::count(Call::Kind kind) const
{
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [kind](const Call& c) { return c.kind == kind; }));
}

} // namespace mfk::host
