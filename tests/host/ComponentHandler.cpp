#include "host/ComponentHandler.h"

#include <algorithm>

namespace mfk::host
{

using namespace Steinberg;

IMPLEMENT_FUNKNOWN_METHODS(ComponentHandler, Vst::IComponentHandler, Vst::IComponentHandler::iid)

ComponentHandler::ComponentHandler(){FUNKNOWN_CTOR}

tresult PLUGIN_API ComponentHandler::beginEdit(Vst::ParamID id)
{
    calls.push_back({Call::Begin, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue valueNormalized)
{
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

size_t ComponentHandler::count(Call::Kind kind) const
{
    return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                             [kind](const Call& c) { return c.kind == kind; }));
}

} // namespace mfk::host
