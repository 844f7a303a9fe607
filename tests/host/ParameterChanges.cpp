#include "host/ParameterChanges.h"

namespace mfk::host
{

using namespace Steinberg;

namespace
{
// Queues made up front, so a processor reporting a few output parameters does not allocate.
constexpr size_t kReservedQueues = 32;
} // namespace

IMPLEMENT_FUNKNOWN_METHODS(ParameterChanges, Vst::IParameterChanges, Vst::IParameterChanges::iid)

ParameterChanges::ParameterChanges()
{
    FUNKNOWN_CTOR
    queues.reserve(kReservedQueues);
    for (size_t i = 0; i < kReservedQueues; ++i)
    {
        queues.push_back(owned(new ParamValueQueue(0)));
        queues.back()->ownerRefuse = &refusePoints;
    }
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return static_cast<int32>(used);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= used)
        return nullptr;
    return queues[static_cast<size_t>(index)];
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                     int32& index)
{
    for (size_t i = 0; i < used; ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = static_cast<int32>(i);
            return queues[i];
        }
    }
    if (refuseAdd)
        return nullptr;
    return queueFor(id, index);
}

ParamValueQueue* ParameterChanges::queueFor(Vst::ParamID id, int32& index)
{
    if (used == queues.size())
    {
        queues.push_back(owned(new ParamValueQueue(id)));
        queues.back()->ownerRefuse = &refusePoints;
    }
    ParamValueQueue* q = queues[used];
    q->reset(id);
    index = static_cast<int32>(used++);
    return q;
}

void ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    ParamValueQueue* q = find(id);
    if (!q)
        q = queueFor(id, index);
    const bool refused = q->refuseAdd;
    const bool* owner = q->ownerRefuse;
    q->refuseAdd = false;
    q->ownerRefuse = nullptr;
    q->addPoint(sampleOffset, value, index);
    q->refuseAdd = refused;
    q->ownerRefuse = owner;
}

ParamValueQueue* ParameterChanges::find(Vst::ParamID id)
{
    for (size_t i = 0; i < used; ++i)
        if (queues[i]->getParameterId() == id)
            return queues[i];
    return nullptr;
}

void ParameterChanges::clear()
{
    for (size_t i = 0; i < used; ++i)
        queues[i]->reset(0);
    used = 0;
}

} // namespace mfk::host
