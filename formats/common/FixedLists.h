// The host's side of process(): an event list and parameter changes in storage of a fixed
// capacity, made once. Filling, reading and clearing them allocate nothing, lock nothing.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace mfk::format
{

// The interfaces' reference counts are not used: these live as long as their owner.
class FixedEventList final : public Steinberg::Vst::IEventList
{
public:
    explicit FixedEventList(size_t capacity);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(count);
    }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    // kResultFalse when full.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    // The next event, at sampleOffset, for a face to write in place; null when full.
    Steinberg::Vst::Event* append(Steinberg::int32 sampleOffset) noexcept
    {
        if (count == capacity)
            return nullptr;
        Steinberg::Vst::Event* e = &events[count++];
        e->sampleOffset = sampleOffset;
        return e;
    }
    void clear() noexcept { count = 0; }
    size_t size() const noexcept { return count; }
    const Steinberg::Vst::Event& operator[](size_t i) const noexcept { return events[i]; }

private:
    std::unique_ptr<Steinberg::Vst::Event[]> events;
    size_t capacity;
    size_t count = 0;
};

// The processor's output events, kept as the MIDI messages they stand for from the add on: a
// face reads (frame, bytes) without a second pass over the 48-byte events. An event without a
// MIDI form is taken and left out.
class MidiOutList final : public Steinberg::Vst::IEventList
{
public:
    struct Message
    {
        Steinberg::int32 frame;
        uint8_t size;
        uint8_t bytes[3];
    };

    explicit MidiOutList(size_t capacity);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getEventCount() override
    {
        return static_cast<Steinberg::int32>(count);
    }
    // The events are not kept: kResultFalse.
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    // kResultFalse when full.
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    void clear() noexcept { count = 0; }
    size_t size() const noexcept { return count; }
    const Message& operator[](size_t i) const noexcept { return messages[i]; }

private:
    std::unique_ptr<Message[]> messages;
    size_t capacity;
    size_t count = 0;
};

class FixedParameterChanges;

class FixedParamValueQueue final : public Steinberg::Vst::IParamValueQueue
{
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
    // Read in order (as processors do), each point costs one step.
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    // kResultFalse when the points of all queues together are at their capacity.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    friend class FixedParameterChanges;
    FixedParameterChanges* owner = nullptr;
    Steinberg::Vst::ParamID id = 0;
    Steinberg::int32 count = 0;
    uint32_t first = 0, last = 0;      // points, linked through Point::next
    Steinberg::int32 cursorIndex = -1; // the point read last, for the next read
    uint32_t cursor = 0;
};

// The queues share one store of points; a queue is found by its id through a small hash.
class FixedParameterChanges final : public Steinberg::Vst::IParameterChanges
{
public:
    FixedParameterChanges(size_t maxQueues, size_t maxPoints);

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::int32 PLUGIN_API getParameterCount() override
    {
        return static_cast<Steinberg::int32>(used);
    }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // The queue of id, made when it has none; null when the queues are at their capacity.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    // One point on id's queue; false when a capacity is reached.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double value) noexcept;
    // The last point's value of each queue, in queue order: what a host shows of an output.
    template <class F> void forEachLast(F&& f) const
    {
        for (size_t q = 0; q < used; ++q)
            if (queues[q].count > 0)
                f(queues[q].id, points[queues[q].last].value);
    }
    void clear() noexcept;

private:
    friend class FixedParamValueQueue;
    struct Point
    {
        Steinberg::int32 offset;
        double value;
        uint32_t next;
    };
    FixedParamValueQueue* findOrAdd(Steinberg::Vst::ParamID id, Steinberg::int32& index) noexcept;

    std::unique_ptr<FixedParamValueQueue[]> queues;
    size_t maxQueues;
    size_t used = 0;
    std::unique_ptr<Point[]> points;
    size_t maxPoints;
    size_t pointCount = 0;
    // Open addressing: queue index + 1, 0 for an empty slot; twice the queues, a power of two.
    std::unique_ptr<uint32_t[]> slots;
    size_t slotMask;
};

} // namespace mfk::format
