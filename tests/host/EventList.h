// Host-side event list for tests: the events a host hands to process() or collects from it.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"

#include <cstddef>
#include <limits>
#include <vector>

namespace mfk::host
{

class EventList : public Steinberg::Vst::IEventList
{
public:
    EventList();
    virtual ~EventList() = default;

    Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) SMTG_OVERRIDE;

    // Builders for the common events (bus 0); each answers what addEvent answers.
    Steinberg::tresult noteOn(Steinberg::int32 sampleOffset, Steinberg::int16 channel,
                              Steinberg::int16 pitch, float velocity01);
    Steinberg::tresult noteOff(Steinberg::int32 sampleOffset, Steinberg::int16 channel,
                               Steinberg::int16 pitch, float velocity01);
    Steinberg::tresult polyPressure(Steinberg::int32 sampleOffset, Steinberg::int16 channel,
                                    Steinberg::int16 pitch, float pressure01);
    Steinberg::tresult add(const Steinberg::Vst::Event& e);

    // Drops the events; the storage stays, so refilling it does not allocate.
    void clear() { list.clear(); }
    const std::vector<Steinberg::Vst::Event>& events() const { return list; }

    // addEvent answers kResultFalse once the list holds this many events.
    size_t capacity = std::numeric_limits<size_t>::max();

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<Steinberg::Vst::Event> list;
};

} // namespace mfk::host
