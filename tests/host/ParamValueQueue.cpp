#include "host/ParamValueQueue.h"

namespace mfk::host
{

using namespace Steinberg;

namespace
{
// Enough for the points a processor reports in one block, so reporting does not allocate.
constexpr size_t kReservedPoints = 64;
} // namespace

IMPLEMENT_FUNKNOWN_METHODS(ParamValueQueue, Vst::IParamValueQueue, Vst::IParamValueQueue::iid)

ParamValueQueue::ParamValueQueue(Vst::ParamID id) : id(id)
{
    FUNKNOWN_CTOR
    pointList.reserve(kReservedPoints);
}

int32 PLUGIN_API ParamValueQueue::getPointCount()
{
    return static_cast<int32>(pointList.size());
}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                             Vst::ParamValue& value)
{
    if (index < 0 || static_cast<size_t>(index) >= pointList.size())
        return kResultFalse;
    sampleOffset = pointList[static_cast<size_t>(index)].first;
    value = pointList[static_cast<size_t>(index)].second;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value,
                                             int32& index)
{
    if (refuseAdd || (ownerRefuse && *ownerRefuse))
        return kResultFalse;
    pointList.emplace_back(sampleOffset, value);
    index = static_cast<int32>(pointList.size() - 1);
    return kResultOk;
}

void ParamValueQueue::reset(Vst::ParamID newId)
{
    id = newId;
    pointList.clear();
    refuseAdd = false;
}

} // namespace mfk::host
