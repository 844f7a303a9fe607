#include "formats/common/FixedLists.h"

#include "formats/common/MidiBytes.h"
#include "formats/common/QueryInterface.h"

namespace mfk::format
{

using namespace Steinberg;

namespace
{

size_t powerOfTwoAtLeast(size_t n)
{
    size_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

} // namespace

FixedEventList::FixedEventList(size_t capacity_)
    : events(new Vst::Event[capacity_]), capacity(capacity_)
{
}

tresult PLUGIN_API FixedEventList::queryInterface(const TUID iid, void** obj)
{
    return answerQuery<Vst::IEventList>(this, iid, obj);
}

tresult PLUGIN_API FixedEventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || static_cast<size_t>(index) >= count)
        return kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API FixedEventList::addEvent(Vst::Event& e)
{
    if (count == capacity)
        return kResultFalse;
    events[count++] = e;
    return kResultOk;
}

MidiOutList::MidiOutList(size_t capacity_) : messages(new Message[capacity_]), capacity(capacity_)
{
}

tresult PLUGIN_API MidiOutList::queryInterface(const TUID iid, void** obj)
{
    return answerQuery<Vst::IEventList>(this, iid, obj);
}

tresult PLUGIN_API MidiOutList::getEvent(int32, Vst::Event&)
{
    return kResultFalse;
}

tresult PLUGIN_API MidiOutList::addEvent(Vst::Event& e)
{
    if (count == capacity)
        return kResultFalse;
    Message& m = messages[count];
    m.size = static_cast<uint8_t>(midiBytesOf(e, m.bytes));
    m.frame = e.sampleOffset;
    count += m.size != 0;
    return kResultOk;
}

tresult PLUGIN_API FixedParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    return answerQuery<Vst::IParamValueQueue>(this, iid, obj);
}

tresult PLUGIN_API FixedParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                  Vst::ParamValue& value)
{
    if (index < 0 || index >= count)
        return kInvalidArgument;
    if (cursorIndex < 0 || index < cursorIndex)
    {
        cursorIndex = 0;
        cursor = first;
    }
    for (; cursorIndex < index; ++cursorIndex)
        cursor = owner->points[cursor].next;
    sampleOffset = owner->points[cursor].offset;
    value = owner->points[cursor].value;
    return kResultOk;
}

tresult PLUGIN_API FixedParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value,
                                                  int32& index)
{
    if (owner->pointCount == owner->maxPoints)
        return kResultFalse;
    const auto p = static_cast<uint32_t>(owner->pointCount++);
    owner->points[p] = {sampleOffset, value, 0};
    if (count == 0)
        first = p;
    else
        owner->points[last].next = p;
    last = p;
    index = count++;
    return kResultOk;
}

FixedParameterChanges::FixedParameterChanges(size_t maxQueues_, size_t maxPoints_)
    : queues(new FixedParamValueQueue[maxQueues_]), maxQueues(maxQueues_),
      points(new Point[maxPoints_]), maxPoints(maxPoints_)
{
    const size_t slotCount = powerOfTwoAtLeast(2 * maxQueues + 1);
    slots.reset(new uint32_t[slotCount]());
    slotMask = slotCount - 1;
    for (size_t q = 0; q < maxQueues; ++q)
        queues[q].owner = this;
}

tresult PLUGIN_API FixedParameterChanges::queryInterface(const TUID iid, void** obj)
{
    return answerQuery<Vst::IParameterChanges>(this, iid, obj);
}

Vst::IParamValueQueue* PLUGIN_API FixedParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || static_cast<size_t>(index) >= used)
        return nullptr;
    return &queues[static_cast<size_t>(index)];
}

FixedParamValueQueue* FixedParameterChanges::findOrAdd(Vst::ParamID id, int32& index) noexcept
{
    size_t s = (id * 2654435761u) & slotMask;
    for (; slots[s] != 0; s = (s + 1) & slotMask)
        if (queues[slots[s] - 1].id == id)
        {
            index = static_cast<int32>(slots[s] - 1);
            return &queues[slots[s] - 1];
        }
    if (used == maxQueues)
        return nullptr;
    FixedParamValueQueue& q = queues[used];
    q.id = id;
    q.count = 0;
    q.cursorIndex = -1;
    slots[s] = static_cast<uint32_t>(++used);
    index = static_cast<int32>(used - 1);
    return &q;
}

Vst::IParamValueQueue* PLUGIN_API FixedParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                          int32& index)
{
    return findOrAdd(id, index);
}

bool FixedParameterChanges::add(Vst::ParamID id, int32 sampleOffset, double value) noexcept
{
    int32 index = 0;
    FixedParamValueQueue* q = findOrAdd(id, index);
    int32 pointIndex = 0;
    return q && q->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

void FixedParameterChanges::clear() noexcept
{
    // Only the slots in use are emptied, so a quiet period costs nothing here.
    for (size_t q = 0; q < used; ++q)
    {
        size_t s = (queues[q].id * 2654435761u) & slotMask;
        while (slots[s] != q + 1)
            s = (s + 1) & slotMask;
        slots[s] = 0;
    }
    used = 0;
    pointCount = 0;
}

} // namespace mfk::format
