#include "framework/processor/EventQueues.h"

#include "platform/Platform.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mfk
{

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Host floats (velocity or pressure times 127) to the event's data fields.
uint16_t toData(float x) noexcept
{
    if (!(x > 0))
        return 0;
    if (x >= 65535.0f)
        return 65535;
    return static_cast<uint16_t>(std::trunc(x + 0.5f));
}

// A normalized value to a MIDI data value of the given top; NaN counts as 0.
uint16_t toMidi(double value, uint16_t top) noexcept
{
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return top;
    return static_cast<uint16_t>(std::trunc(value * top + 0.5));
}

double clampUnit(double value) noexcept
{
    if (!(value > 0))
        return 0;
    return value < 1 ? value : 1;
}

bool isStopEvent(const MidiEvent& e) noexcept
{
    if (e.kind == MidiKind::NoteOff)
        return true;
    return e.kind == MidiKind::ControlChange && (e.data1 == 120 || e.data1 == 123);
}

// One number per event that orders by (offset, origin, sequence): cheap to compare while sorting.
uint64_t eventKey(const MidiEvent& e) noexcept
{
    const auto offset = static_cast<uint32_t>(e.sampleOffset) ^ 0x80000000u; // signed order
    return static_cast<uint64_t>(offset) << 32 | static_cast<uint64_t>(e.origin) << 16 | e.sequence;
}

struct EventBefore
{
    bool operator()(const MidiEvent& a, const MidiEvent& b) const noexcept
    {
        return eventKey(a) < eventKey(b);
    }
};

struct ChangeBefore
{
    bool operator()(const ParamChange& a, const ParamChange& b) const noexcept
    {
        if (a.sampleOffset != b.sampleOffset)
            return a.sampleOffset < b.sampleOffset;
        return a.sequence < b.sequence;
    }
};

// Blocks mostly arrive in order already; then the sort is one pass.
template <class T, class Less> void sortInPlace(T* first, T* last, Less less) noexcept
{
    if (!std::is_sorted(first, last, less))
        std::sort(first, last, less);
}

uint16_t limit(uint16_t v, uint16_t top) noexcept
{
    return v < top ? v : top;
}

uint32_t readU32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

EventQueues::EventQueues() noexcept
    : inEvents{}, inCount(0), outEvents{}, outCount(0), inReadIndex(0),
      blockSize(0), paramChanges{}, paramCount(0), paramReadIndex(0), paramSequence(0),
      params(nullptr), paramsCount(0),
      dispatcher(nullptr), previousValue{}, blockValue{}, blockOffset{}, seededCount(0),
      seededList(nullptr), activeRows{}, activeRowCount(0), stagedRows{}, stagedRowCount(0),
      mapState(Idle)
{
}

bool EventQueues::acceptEvent(uint64_t count, const MidiEvent& event) const noexcept
{
    if (count >= kEventCapacity)
        return false;
    return count < kEventCapacity - kPanicReserve || isStopEvent(event);
}

void EventQueues::beginBlock(ProcessData& data, const InputParam* list, size_t count,
                             IParamDispatcher* target)
{
    inCount = outCount = inReadIndex = paramCount = paramReadIndex = 0;
    paramSequence = 0;
    paramsCount = std::min(count, kMaxInputParams);
    params = paramsCount > 0 ? list : nullptr;
    if (!params)
        paramsCount = 0;
    dispatcher = target;
    blockSize = std::max(data.numSamples, 0);

    if (data.inputEvents)
        readEvents(data.inputEvents);
    takeStagedMap();
    seedParams();
    if (data.inputParameterChanges)
        readParamChanges(data.inputParameterChanges);

    sortInPlace(inEvents, inEvents + inCount, EventBefore{});
    sortInPlace(paramChanges, paramChanges + paramCount, ChangeBefore{});

    if (params && dispatcher)
        for (size_t k = 0; k < paramsCount; ++k)
            if (blockOffset[k] >= 0)
                dispatcher->onBlockParam(params[k].id, blockValue[k]);
}

void EventQueues::readEvents(IEventList* list)
{
    const int32 n = std::min(list->getEventCount(), kMaxHostEvents);
    for (int32 i = 0; i < n; ++i)
    {
        Event e{};
        if (list->getEvent(i, e) != kResultOk)
            continue;
        MidiEvent m{};
        int16 channel = 0;
        switch (e.type)
        {
        case Event::kNoteOnEvent:
            m.kind = MidiKind::NoteOn;
            channel = e.noteOn.channel;
            m.data1 = toData(e.noteOn.pitch);
            m.data2 = toData(e.noteOn.velocity * 127.0f);
            break;
        case Event::kNoteOffEvent:
            m.kind = MidiKind::NoteOff;
            channel = e.noteOff.channel;
            m.data1 = toData(e.noteOff.pitch);
            m.data2 = toData(e.noteOff.velocity * 127.0f);
            break;
        case Event::kPolyPressureEvent:
            m.kind = MidiKind::PolyPressure;
            channel = e.polyPressure.channel;
            m.data1 = toData(e.polyPressure.pitch);
            m.data2 = toData(e.polyPressure.pressure * 127.0f);
            break;
        default: // legacy CC echoes, system exclusive and everything else
            continue;
        }
        if (static_cast<uint16_t>(channel) > 15)
            continue;
        m.sampleOffset = e.sampleOffset;
        m.channel = static_cast<uint8_t>(channel);
        m.sequence = static_cast<uint16_t>(inCount);
        m.origin = 1;
        if (acceptEvent(inCount, m))
            inEvents[inCount++] = m;
    }
}

void EventQueues::takeStagedMap() noexcept
{
    if (mapState.load(std::memory_order_relaxed) != Staged)
        return;
    uint8_t expected = Staged;
    if (!mapState.compare_exchange_strong(expected, Applying, std::memory_order_acquire,
                                          std::memory_order_relaxed))
        return;
    std::memcpy(activeRows, stagedRows, sizeof(activeRows));
    activeRowCount = stagedRowCount;
    mapState.store(Idle, std::memory_order_release);
}

void EventQueues::seedParams() noexcept
{
    if (params != seededList)
    {
        seededList = params;
        seededCount = 0;
    }
    for (; seededCount < paramsCount; ++seededCount)
        previousValue[seededCount] = params[seededCount].defaultNormalized;
    for (size_t k = 0; k < paramsCount; ++k)
        blockOffset[k] = -1;
}

bool EventQueues::targetOf(ParamID id, QueueTarget& target) const noexcept
{
    if (isThruParam(id))
    {
        target = {true, paramChannel(id), static_cast<uint16_t>((id - kThruParamBase) >> 4), 0};
        return true;
    }
    for (uint64_t r = 0; r < activeRowCount; ++r)
        if (activeRows[r].id == id)
        {
            target = {true, activeRows[r].channel, activeRows[r].controller, 0};
            return true;
        }
    for (size_t k = 0; k < paramsCount; ++k)
        if (params[k].id == id)
        {
            target = {false, 0, 0, k};
            return true;
        }
    return false;
}

void EventQueues::readParamChanges(IParameterChanges* changes)
{
    const int32 queues = std::min(changes->getParameterCount(), kMaxParamQueues);
    int32 budget = kMaxParamPoints;
    const int32 lastOffset = std::max(blockSize - 1, 0);
    for (int32 i = 0; i < queues && budget > 0; ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (!queue)
            continue;
        QueueTarget target{};
        if (!targetOf(queue->getParameterId(), target))
            continue;
        const int32 taken = std::min(std::max(queue->getPointCount(), 0), budget);
        budget -= taken;
        for (int32 j = 0; j < taken; ++j)
        {
            int32 offset = 0;
            ParamValue value = 0;
            if (queue->getPoint(j, offset, value) != kResultOk)
                continue;
            offset = std::clamp(offset, 0, lastOffset);
            if (target.midi)
                addMidiPoint(target, offset, value);
            else
                addParamPoint(target.paramIndex, offset, value);
        }
    }
}

void EventQueues::addMidiPoint(const QueueTarget& target, int32_t offset, double value) noexcept
{
    MidiEvent m{};
    m.sampleOffset = offset;
    m.channel = target.channel;
    if (target.controller == kThruPitchBend)
    {
        m.kind = MidiKind::PitchBend;
        m.data1 = toMidi(value, 16383);
    }
    else if (target.controller == kThruChannelPressure)
    {
        m.kind = MidiKind::ChannelPressure;
        m.data1 = toMidi(value, 127);
    }
    else
    {
        m.kind = MidiKind::ControlChange;
        m.data1 = target.controller;
        m.data2 = toMidi(value, 127);
    }
    m.sequence = static_cast<uint16_t>(inCount);
    m.origin = 0;
    if (acceptEvent(inCount, m))
        inEvents[inCount++] = m;
}

void EventQueues::addParamPoint(size_t k, int32_t offset, double value) noexcept
{
    const double v = clampUnit(value);
    const ParamDispatch dispatch = params[k].dispatch;
    if (dispatch == ParamDispatch::PerBlock)
    {
        if (offset >= blockOffset[k])
        {
            blockOffset[k] = offset;
            blockValue[k] = v;
        }
        return;
    }
    if (dispatch == ParamDispatch::Trigger)
    {
        const double previous = previousValue[k];
        previousValue[k] = v;
        if (!(previous <= 0.5 && v > 0.5))
            return;
    }
    if (paramCount < kParamChangeCapacity)
        paramChanges[paramCount++] = {offset, params[k].id, v, dispatch, paramSequence++};
}

void EventQueues::deliverDue(bool untilNextEvent)
{
    while (paramReadIndex < paramCount)
    {
        const ParamChange& change = paramChanges[paramReadIndex];
        if (untilNextEvent && inReadIndex < inCount &&
            inEvents[inReadIndex].sampleOffset < change.sampleOffset)
            return;
        ++paramReadIndex;
        if (!dispatcher)
            continue;
        switch (change.dispatch)
        {
        case ParamDispatch::Sampled:
            dispatcher->onParam(change.id, change.value, change.sampleOffset);
            break;
        case ParamDispatch::Setting:
            dispatcher->onSetting(change.id, change.value, change.sampleOffset);
            break;
        case ParamDispatch::Trigger:
            dispatcher->onTrigger(change.id, change.sampleOffset);
            break;
        default:
            break;
        }
    }
}

bool EventQueues::nextEvent(MidiEvent& out)
{
    deliverDue(true);
    if (inReadIndex >= inCount)
        return false;
    out = inEvents[inReadIndex++];
    return true;
}

void EventQueues::pushOutput(const MidiEvent& event) noexcept
{
    const auto kind = static_cast<uint8_t>(event.kind);
    if (kind >= 7 || blockSize == 0)
        return;
    MidiEvent m = event;
    m.sampleOffset = std::clamp(m.sampleOffset, 0, blockSize - 1);
    m.channel = std::min<uint8_t>(m.channel, 15);
    if (kind <= 3)
    {
        m.data1 = limit(m.data1, 127);
        m.data2 = limit(m.data2, 127);
    }
    else
    {
        m.data1 = limit(m.data1, kind == 6 ? 16383 : 127);
        m.data2 = 0;
    }
    m.sequence = static_cast<uint16_t>(outCount);
    m.origin = 1;
    if (acceptEvent(outCount, m))
        outEvents[outCount++] = m;
}

void EventQueues::endBlock(ProcessData& data)
{
    deliverDue(false);
    if (data.outputEvents)
        writeOutputs(data.outputEvents);
    outCount = 0;
}

void EventQueues::writeOutputs(IEventList* list)
{
    sortInPlace(outEvents, outEvents + outCount, EventBefore{});
    for (uint64_t i = 0; i < outCount; ++i)
    {
        const MidiEvent& m = outEvents[i];
        Event e{};
        e.busIndex = 0;
        e.sampleOffset = m.sampleOffset;
        e.ppqPosition = 0;
        e.flags = 0;
        const auto channel = static_cast<int16>(m.channel);
        const float level = static_cast<float>(m.data2) / 127.0f;
        auto legacy = [&](uint8 number, uint16_t value, uint16_t value2)
        {
            e.type = Event::kLegacyMIDICCOutEvent;
            e.midiCCOut.controlNumber = number;
            e.midiCCOut.channel = static_cast<int8>(m.channel);
            e.midiCCOut.value = static_cast<int8>(value);
            e.midiCCOut.value2 = static_cast<int8>(value2);
        };
        switch (m.kind)
        {
        case MidiKind::NoteOff:
            e.type = Event::kNoteOffEvent;
            e.noteOff = {channel, static_cast<int16>(m.data1), level, -1, 0.0f};
            break;
        case MidiKind::NoteOn:
            e.type = Event::kNoteOnEvent;
            e.noteOn = {channel, static_cast<int16>(m.data1), 0.0f, level, 0, -1};
            break;
        case MidiKind::PolyPressure:
            e.type = Event::kPolyPressureEvent;
            e.polyPressure = {channel, static_cast<int16>(m.data1), level, -1};
            break;
        case MidiKind::ControlChange:
            legacy(static_cast<uint8>(m.data1), m.data2, 0);
            break;
        case MidiKind::ProgramChange:
            legacy(kCtrlProgramChange, m.data1, 0);
            break;
        case MidiKind::ChannelPressure:
            legacy(kAfterTouch, m.data1, 0);
            break;
        case MidiKind::PitchBend:
            legacy(kPitchBend, m.data1 & 0x7F, (m.data1 >> 7) & 0x7F);
            break;
        default:
            continue;
        }
        list->addEvent(e);
    }
}

void EventQueues::runSampleless(ProcessData& data, const InputParam* list, size_t count,
                                IParamDispatcher* target)
{
    beginBlock(data, list, count, target);
    inReadIndex = inCount;
    deliverDue(false);
    outCount = 0;
}

tresult EventQueues::handleCcMapMessage(IMessage* message) noexcept
{
    IAttributeList* attributes = message ? message->getAttributes() : nullptr;
    if (!attributes)
        return kResultFalse;
    const void* bytes = nullptr;
    uint32 size = 0;
    if (attributes->getBinary(kCcMapRowsAttr, bytes, size) != kResultOk || !bytes)
        return kResultFalse;

    const size_t rows = std::min<size_t>(size / sizeof(CcMapRow), kMaxCcMapRows);
    CcMapRow map[kMaxCcMapRows] = {};
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t r = 0; r < rows; ++r, p += sizeof(CcMapRow))
        map[r] = {readU32(p), p[4], p[5], static_cast<uint16_t>(p[6] | p[7] << 8)};

    for (int attempt = 0; attempt < kStageAttempts; ++attempt)
    {
        if (stageCcMap(map, rows))
            return kResultOk;
        platform::yieldThread();
    }
    return kResultFalse;
}

bool EventQueues::stageCcMap(const CcMapRow* rows, size_t count) noexcept
{
    if (!rows && count != 0)
        return false;
    uint8_t expected = Idle;
    if (!mapState.compare_exchange_strong(expected, Writing, std::memory_order_acquire,
                                          std::memory_order_relaxed))
    {
        expected = Staged;
        if (!mapState.compare_exchange_strong(expected, Writing, std::memory_order_acquire,
                                              std::memory_order_relaxed))
            return false;
    }
    stagedRowCount = 0;
    for (size_t r = 0; r < count && stagedRowCount < kMaxCcMapRows; ++r)
    {
        const CcMapRow& row = rows[r];
        if (row.channel > 15 || row.controller > kThruPitchBend)
            continue;
        bool duplicate = false;
        for (uint64_t s = 0; s < stagedRowCount && !duplicate; ++s)
            duplicate = stagedRows[s].id == row.id;
        if (!duplicate)
            stagedRows[stagedRowCount++] = row;
    }
    mapState.store(Staged, std::memory_order_release);
    return true;
}

} // namespace mfk
