// One block's MIDI and parameter input as a single time-ordered stream, the product's output
// queue, and the CC map handed over from the message thread. Fixed storage only: nothing here
// allocates, locks or waits on the audio thread.
#pragma once

#include "framework/core/MidiIds.h"
#include "framework/processor/IParamDispatcher.h"
#include "framework/processor/InputParam.h"
#include "framework/processor/MidiEvent.h"
#include "framework/processor/ParamChange.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace mfk
{

class EventQueues
{
public:
    static constexpr size_t kEventCapacity = 1024;
    static constexpr size_t kPanicReserve = 32; // last places, kept for messages that stop sound
    static constexpr size_t kParamChangeCapacity = 512;
    static constexpr size_t kMaxInputParams = 64;
    static constexpr int32_t kMaxHostEvents = 4096;
    static constexpr int32_t kMaxParamQueues = 4096;
    static constexpr int32_t kMaxParamPoints = 4096;
    static constexpr int kStageAttempts = 16;

    enum MapState : uint8_t
    {
        Idle = 0,
        Writing = 1,
        Staged = 2,
        Applying = 3,
    };

    EventQueues() noexcept;

    // Audio thread.
    void beginBlock(Steinberg::Vst::ProcessData& data, const InputParam* params, size_t count,
                    IParamDispatcher* dispatcher);
    inline bool nextEvent(MidiEvent& out);
    inline void pushOutput(const MidiEvent& event) noexcept;
    // Controller messages at one offset and channel, in the given order: the same as pushing
    // them one by one, with the checks paid once for the lot.
    inline void pushControllers(int32_t sampleOffset, uint8_t channel, const uint8_t* controllers,
                                const uint8_t* values, size_t count) noexcept;
    void endBlock(Steinberg::Vst::ProcessData& data);
    void runSampleless(Steinberg::Vst::ProcessData& data, const InputParam* params, size_t count,
                       IParamDispatcher* dispatcher);

    // Message thread.
    Steinberg::tresult handleCcMapMessage(Steinberg::Vst::IMessage* message) noexcept;
    bool stageCcMap(const CcMapRow* rows, size_t count) noexcept;

private:
    // How one parameter queue of the host is read.
    struct QueueTarget
    {
        bool midi;
        uint8_t channel;
        uint16_t controller; // 0..127 controller, 128 channel pressure, 129 pitch bend
        size_t paramIndex;
    };

    static bool isStopEvent(MidiKind kind, uint16_t data1) noexcept
    {
        return kind == MidiKind::NoteOff ||
               (kind == MidiKind::ControlChange && (data1 == 120 || data1 == 123));
    }
    static bool acceptEvent(uint64_t count, MidiKind kind, uint16_t data1) noexcept
    {
        return count < kEventCapacity - kPanicReserve ||
               (count < kEventCapacity && isStopEvent(kind, data1));
    }
    // Orders by (offset as a signed number, origin, sequence) in one compare; the low bits hold
    // the event's index, so a sorted key array is also the reading order.
    static uint64_t orderKey(int32_t offset, uint8_t origin, uint64_t index) noexcept
    {
        return static_cast<uint64_t>(static_cast<uint32_t>(offset) ^ 0x80000000u) << 32 |
               static_cast<uint64_t>(origin) << 16 | index;
    }
    static int32_t keyOffset(uint64_t key) noexcept
    {
        return static_cast<int32_t>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u);
    }
    // The host's form of an output event with its fields already limited, written into its slot.
    static inline void toHostEvent(Steinberg::Vst::Event& e, int32_t offset, uint8_t channel,
                                   MidiKind kind, uint16_t data1, uint16_t data2) noexcept;
    static void toController(Steinberg::Vst::Event& e, int32_t offset, uint8_t channel,
                             uint8_t number, uint16_t value, uint16_t value2) noexcept
    {
        std::memset(&e, 0, sizeof(e));
        e.sampleOffset = offset;
        e.type = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
        e.midiCCOut.controlNumber = number;
        e.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
        e.midiCCOut.value = static_cast<Steinberg::int8>(value);
        e.midiCCOut.value2 = static_cast<Steinberg::int8>(value2);
    }
    void appendInput(int32_t offset, uint8_t channel, MidiKind kind, uint16_t data1, uint16_t data2,
                     uint8_t origin) noexcept;
    // Key of the next input event in time order, or false when none is left.
    inline bool peekInput(uint64_t& key) const noexcept;
    void readEvents(Steinberg::Vst::IEventList* list);
    void takeStagedMap() noexcept;
    void seedParams() noexcept;
    void readParamChanges(Steinberg::Vst::IParameterChanges* changes);
    bool targetOf(Steinberg::Vst::ParamID id, QueueTarget& target) const noexcept;
    bool laneRefuses(const QueueTarget& target) const noexcept;
    void addMidiPoint(const QueueTarget& target, int32_t offset, double value) noexcept;
    void addParamPoint(size_t k, int32_t offset, double value) noexcept;
    void sortKeys(uint64_t* keys, uint64_t count) noexcept;
    // Delivers the parameter changes due at or before lastOffset.
    void deliverUntil(int32_t lastOffset);
    // Index in paramChanges of the i-th record in delivery order.
    uint64_t changeAt(uint64_t i) const noexcept
    {
        return changesOrdered ? i : changeKeys[i] & 0xFFFF;
    }
    void writeOutputs(Steinberg::Vst::IEventList* list);
    void pushControllersOneByOne(int32_t sampleOffset, uint8_t channel, const uint8_t* controllers,
                                 const uint8_t* values, size_t count) noexcept;
    void dropInput() noexcept;

    MidiEvent inEvents[kEventCapacity];
    uint64_t inCount;
    // Output events are kept in the host's form from the push on, so writing them out is only
    // handing them over.
    Steinberg::Vst::Event outEvents[kEventCapacity];
    uint64_t outCount;
    uint64_t inReadIndex;
    int32_t blockSize;
    ParamChange paramChanges[kParamChangeCapacity];
    uint64_t paramCount, paramReadIndex;
    // Offset of the next record to deliver, the largest offset when none is left: most events
    // find nothing due with one compare.
    int32_t nextChangeOffset;
    uint16_t paramSequence;
    const InputParam* params;
    uint64_t paramsCount; // entries of params
    IParamDispatcher* dispatcher;
    double previousValue[kMaxInputParams];
    double blockValue[kMaxInputParams];
    int32_t blockOffset[kMaxInputParams];
    uint64_t seededCount;
    const InputParam* seededList;
    CcMapRow activeRows[kMaxCcMapRows];
    uint64_t activeRowCount;
    CcMapRow stagedRows[kMaxCcMapRows];
    uint64_t stagedRowCount;
    std::atomic<uint8_t> mapState;
    // The intake as two runs of order keys, each sorted on its own and merged while reading:
    // host events (hostKeys) and events made from parameter points (pointKeys). Each run ends in
    // kNoKey, so the merge is a minimum without bounds tests. The flags say which runs, records
    // and outputs arrived in order and need no sort. The scalars come first, so a block touches
    // few cache lines.
    static constexpr uint64_t kNoKey = ~uint64_t{0}; // its offset part reads as INT32_MAX
    uint64_t hostCount, hostRead, pointRead;
    int32_t runLastOffset; // offset of the event appended last to the run being read in
    bool hostOrdered, pointsOrdered, changesOrdered, outOrdered;
    bool perBlockSeen; // a per-block parameter got a value in this block
    uint64_t hostKeys[kEventCapacity + 1];
    uint64_t pointKeys[kEventCapacity + 1];
    // Keys of paramChanges in delivery order, used when the records did not arrive in it.
    uint64_t changeKeys[kParamChangeCapacity];
    // Scratch of the counting sort: the offsets of one block lie close together, so counting
    // them is cheaper than comparing keys.
    static constexpr int32_t kCountingSpan = 4096;
    uint64_t sortScratch[kEventCapacity];
    uint16_t sortCounts[kCountingSpan + 1];
};

inline bool EventQueues::peekInput(uint64_t& key) const noexcept
{
    key = std::min(hostKeys[hostRead], pointKeys[pointRead]);
    return key != kNoKey;
}

inline bool EventQueues::nextEvent(MidiEvent& out)
{
    uint64_t key = 0;
    const bool any = peekInput(key);
    // Without an event left, kNoKey's offset lets every remaining change through.
    if (nextChangeOffset <= keyOffset(key))
        deliverUntil(keyOffset(key));
    if (!any)
        return false;
    const uint64_t index = key & 0xFFFF;
    if (index < hostCount)
        ++hostRead;
    else
        ++pointRead;
    ++inReadIndex;
    std::memcpy(&out, &inEvents[index], sizeof(out));
    return true;
}

inline void EventQueues::toHostEvent(Steinberg::Vst::Event& e, int32_t offset, uint8_t channel,
                                     MidiKind kind, uint16_t data1, uint16_t data2) noexcept
{
    using Steinberg::Vst::Event;
    // Controllers first and outside the jump table: they are most of what the product sends.
    if (kind == MidiKind::ControlChange)
    {
        toController(e, offset, channel, static_cast<uint8_t>(data1), data2, 0);
        return;
    }
    std::memset(&e, 0, sizeof(e));
    e.sampleOffset = offset;
    const auto ch = static_cast<Steinberg::int16>(channel);
    const auto pitch = static_cast<Steinberg::int16>(data1);
    // Only the note kinds carry a level; the division is not paid for the others.
    auto level = [data2] { return static_cast<float>(data2) / 127.0f; };
    switch (kind)
    {
    case MidiKind::NoteOff:
        e.type = Event::kNoteOffEvent;
        e.noteOff = {ch, pitch, level(), -1, 0.0f};
        break;
    case MidiKind::NoteOn:
        e.type = Event::kNoteOnEvent;
        e.noteOn = {ch, pitch, 0.0f, level(), 0, -1};
        break;
    case MidiKind::PolyPressure:
        e.type = Event::kPolyPressureEvent;
        e.polyPressure = {ch, pitch, level(), -1};
        break;
    case MidiKind::ProgramChange:
        toController(e, offset, channel, Steinberg::Vst::kCtrlProgramChange, data1, 0);
        break;
    case MidiKind::ChannelPressure:
        toController(e, offset, channel, Steinberg::Vst::kAfterTouch, data1, 0);
        break;
    default: // PitchBend: the kinds above are dropped by the push
        toController(e, offset, channel, Steinberg::Vst::kPitchBend, data1 & 0x7F,
                     (data1 >> 7) & 0x7F);
        break;
    }
}

inline void EventQueues::pushOutput(const MidiEvent& event) noexcept
{
    const auto kind = static_cast<uint8_t>(event.kind);
    if (kind >= 7 || blockSize == 0)
        return;
    const uint64_t count = outCount;
    const uint16_t top1 = kind == 6 ? 16383 : 127;
    const uint16_t data1 = event.data1 < top1 ? event.data1 : top1;
    if (!acceptEvent(count, event.kind, data1))
        return;
    const int32_t last = blockSize - 1;
    const int32_t offset = event.sampleOffset < 0 ? 0 : std::min(event.sampleOffset, last);
    if (count > 0 && offset < outEvents[count - 1].sampleOffset)
        outOrdered = false;
    toHostEvent(outEvents[count], offset, event.channel < 15 ? event.channel : 15, event.kind,
                data1, kind <= 3 ? std::min<uint16_t>(event.data2, 127) : 0);
    outCount = count + 1;
}

inline void EventQueues::pushControllers(int32_t sampleOffset, uint8_t channel,
                                         const uint8_t* controllers, const uint8_t* values,
                                         size_t count) noexcept
{
    if (blockSize == 0 || count == 0)
        return;
    if (outCount + count > kEventCapacity - kPanicReserve)
    {
        pushControllersOneByOne(sampleOffset, channel, controllers, values, count);
        return;
    }
    const int32_t offset = std::clamp(sampleOffset, 0, blockSize - 1);
    if (outCount > 0 && offset < outEvents[outCount - 1].sampleOffset)
        outOrdered = false;
    const uint8_t ch = std::min<uint8_t>(channel, 15);
    // One event made up front and copied: only the number and value differ within the group.
    Steinberg::Vst::Event first;
    toController(first, offset, ch, 0, 0, 0);
    Steinberg::Vst::Event* slots = outEvents + outCount; // byte stores would reload a member
    for (size_t i = 0; i < count; ++i)
    {
        slots[i] = first;
        slots[i].midiCCOut.controlNumber = std::min<uint8_t>(controllers[i], 127);
        slots[i].midiCCOut.value = static_cast<Steinberg::int8>(std::min<uint8_t>(values[i], 127));
    }
    outCount += count;
}

} // namespace mfk
