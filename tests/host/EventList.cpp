#include "host/EventList.h"

namespace mfk::host
{

using namespace Steinberg;
using Steinberg::Vst::Event;

namespace
{
// Room for the largest block the processor tests offer, so adding to the list in process()
// does not allocate.
constexpr size_t kReservedEvents = 4096;

Event blankEvent(int32 sampleOffset, uint16 type)
{
    Event e{};
    e.busIndex = 0;
    e.sampleOffset = sampleOffset;
    e.type = type;
    return e;
}
} // namespace

IMPLEMENT_FUNKNOWN_METHODS(EventList, Vst::IEventList, Vst::IEventList::iid)

EventList::EventList()
{
    FUNKNOWN_CTOR
    list.reserve(kReservedEvents);
}

int32 PLUGIN_API EventList::getEventCount()
{
    return static_cast<int32>(list.size());
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return kInvalidArgument;
    e = list[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e)
{
    if (list.size() >= capacity)
        return kResultFalse;
    list.push_back(e);
    return kResultOk;
}

tresult EventList::add(const Event& e)
{
    Event copy = e;
    return addEvent(copy);
}

tresult EventList::noteOn(int32 sampleOffset, int16 channel, int16 pitch, float velocity01)
{
    Event e = blankEvent(sampleOffset, Event::kNoteOnEvent);
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity01;
    e.noteOn.noteId = -1;
    return addEvent(e);
}

tresult EventList::noteOff(int32 sampleOffset, int16 channel, int16 pitch, float velocity01)
{
    Event e = blankEvent(sampleOffset, Event::kNoteOffEvent);
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.velocity = velocity01;
    e.noteOff.noteId = -1;
    return addEvent(e);
}

tresult EventList::polyPressure(int32 sampleOffset, int16 channel, int16 pitch, float pressure01)
{
    Event e = blankEvent(sampleOffset, Event::kPolyPressureEvent);
    e.polyPressure.channel = channel;
    e.polyPressure.pitch = pitch;
    e.polyPressure.pressure = pressure01;
    e.polyPressure.noteId = -1;
    return addEvent(e);
}

} // namespace mfk::host
