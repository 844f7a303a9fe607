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
    // Positive here, so the conversion's truncation is trunc, without a library call.
    return static_cast<uint16_t>(static_cast<int32_t>(x + 0.5f));
}

// Host pitches are whole numbers already: no round trip through float.
uint16_t toPitch(int16 pitch) noexcept
{
    return static_cast<uint16_t>(pitch > 0 ? pitch : 0);
}

// A normalized value to a MIDI data value of the given top; NaN counts as 0.
uint16_t toMidi(double value, uint16_t top) noexcept
{
    if (!(value > 0))
        return 0;
    if (value >= 1)
        return top;
    return static_cast<uint16_t>(static_cast<int32_t>(value * top + 0.5));
}

double clampUnit(double value) noexcept
{
    if (!(value > 0))
        return 0;
    return value < 1 ? value : 1;
}

uint32_t readU32(const uint8_t* p) noexcept
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

EventQueues::EventQueues() noexcept
    : inEvents{}, inCount(0), outEvents{}, outCount(0), inReadIndex(0),
      blockSize(0), paramChanges{}, paramCount(0), paramReadIndex(0),
      nextChangeOffset(std::numeric_limits<int32_t>::max()), paramSequence(0), params(nullptr),
      paramsCount(0), dispatcher(nullptr), previousValue{}, blockValue{}, blockOffset{},
      seededCount(0), seededList(nullptr), activeRows{}, activeRowCount(0), stagedRows{},
      stagedRowCount(0), mapState(Idle), hostCount(0), hostRead(0), pointRead(0),
      runLastOffset(std::numeric_limits<int32_t>::min()), hostOrdered(true), pointsOrdered(true),
      changesOrdered(true), outOrdered(true),
      perBlockSeen(false), hostKeys{}, pointKeys{}, changeKeys{}, sortScratch{}, sortCounts{}
{
    hostKeys[0] = pointKeys[0] = kNoKey;
}

void EventQueues::beginBlock(ProcessData& data, const InputParam* list, size_t count,
                             IParamDispatcher* target)
{
    inCount = outCount = inReadIndex = paramCount = paramReadIndex = 0;
    hostCount = hostRead = pointRead = 0;
    hostOrdered = pointsOrdered = changesOrdered = outOrdered = true;
    perBlockSeen = false;
    paramSequence = 0;
    paramsCount = std::min(count, kMaxInputParams);
    params = paramsCount > 0 ? list : nullptr;
    if (!params)
        paramsCount = 0;
    dispatcher = target;
    blockSize = std::max(data.numSamples, 0);

    runLastOffset = std::numeric_limits<int32_t>::min();
    if (data.inputEvents)
        readEvents(data.inputEvents);
    hostCount = inCount;
    runLastOffset = std::numeric_limits<int32_t>::min();
    takeStagedMap();
    seedParams();
    if (data.inputParameterChanges)
        readParamChanges(data.inputParameterChanges);

    // Host lists and single automation lanes arrive in time order: then nothing is sorted.
    if (!hostOrdered)
        sortKeys(hostKeys, hostCount);
    if (!pointsOrdered)
        sortKeys(pointKeys, inCount - hostCount);
    hostKeys[hostCount] = pointKeys[inCount - hostCount] = kNoKey;
    if (!changesOrdered)
    {
        for (uint64_t i = 0; i < paramCount; ++i)
            changeKeys[i] = orderKey(paramChanges[i].sampleOffset, 0, i);
        sortKeys(changeKeys, paramCount);
    }
    nextChangeOffset = paramCount > 0 ? paramChanges[changeAt(0)].sampleOffset
                                      : std::numeric_limits<int32_t>::max();

    if (perBlockSeen && params && dispatcher)
        for (size_t k = 0; k < paramsCount; ++k)
            if (blockOffset[k] >= 0)
                dispatcher->onBlockParam(params[k].id, blockValue[k]);
}

// Keys given in ascending index order; offsets within kCountingSpan of each other are counted
// (stable, so index order holds among equal offsets), wider spreads are compared.
void EventQueues::sortKeys(uint64_t* keys, uint64_t count) noexcept
{
    if (count < 2)
        return;
    uint32_t low = std::numeric_limits<uint32_t>::max(), high = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
        const auto biased = static_cast<uint32_t>(keys[i] >> 32);
        low = std::min(low, biased);
        high = std::max(high, biased);
    }
    if (high - low >= static_cast<uint32_t>(kCountingSpan))
    {
        std::sort(keys, keys + count);
        return;
    }
    const uint32_t span = high - low + 1;
    std::memset(sortCounts, 0, (span + 1) * sizeof(sortCounts[0]));
    for (uint64_t i = 0; i < count; ++i)
        ++sortCounts[(keys[i] >> 32) - low + 1];
    for (uint32_t v = 1; v <= span; ++v)
        sortCounts[v] = static_cast<uint16_t>(sortCounts[v] + sortCounts[v - 1]);
    for (uint64_t i = 0; i < count; ++i)
        sortScratch[sortCounts[(keys[i] >> 32) - low]++] = keys[i];
    std::memcpy(keys, sortScratch, count * sizeof(uint64_t));
}

// Inline, as addMidiPoint: called for every event, where a call cost about as much as the body.
inline void EventQueues::appendInput(int32_t offset, uint8_t channel, MidiKind kind, uint16_t data1,
                                     uint16_t data2, uint8_t origin) noexcept
{
    const uint64_t index = inCount;
    if (!acceptEvent(index, kind, data1))
        return;
    if (offset < runLastOffset)
        (origin ? hostOrdered : pointsOrdered) = false;
    runLastOffset = offset;
    (origin ? hostKeys[index] : pointKeys[index - hostCount]) = orderKey(offset, origin, index);
    // Field by field: packing the fields into registers first took twice the instructions.
    MidiEvent& m = inEvents[index];
    m.sampleOffset = offset;
    m.channel = channel;
    m.kind = kind;
    m.data1 = data1;
    m.data2 = data2;
    m.sequence = static_cast<uint16_t>(index);
    m.origin = origin;
    inCount = index + 1;
}

void EventQueues::readEvents(IEventList* list)
{
    const int32 n = std::min(list->getEventCount(), kMaxHostEvents);
    // A full queue refuses every further event, so the rest of the list is not fetched.
    for (int32 i = 0; i < n && inCount < kEventCapacity; ++i)
    {
        Event e{};
        if (list->getEvent(i, e) != kResultOk)
            continue;
        MidiKind kind;
        int16 channel = 0;
        uint16_t data1 = 0, data2 = 0;
        switch (e.type)
        {
        case Event::kNoteOnEvent:
            kind = MidiKind::NoteOn;
            channel = e.noteOn.channel;
            data1 = toPitch(e.noteOn.pitch);
            data2 = toData(e.noteOn.velocity * 127.0f);
            break;
        case Event::kNoteOffEvent:
            kind = MidiKind::NoteOff;
            channel = e.noteOff.channel;
            data1 = toPitch(e.noteOff.pitch);
            data2 = toData(e.noteOff.velocity * 127.0f);
            break;
        case Event::kPolyPressureEvent:
            kind = MidiKind::PolyPressure;
            channel = e.polyPressure.channel;
            data1 = toPitch(e.polyPressure.pitch);
            data2 = toData(e.polyPressure.pressure * 127.0f);
            break;
        default: // legacy CC echoes, system exclusive and everything else
            continue;
        }
        if (static_cast<uint16_t>(channel) > 15)
            continue;
        appendInput(e.sampleOffset, static_cast<uint8_t>(channel), kind, data1, data2, 1);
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

// Every point of a lane becomes the same kind of entry, so once the queue that takes them is
// full for that kind, the lane's remaining points need not be fetched.
bool EventQueues::laneRefuses(const QueueTarget& target) const noexcept
{
    if (target.midi)
    {
        if (inCount < kEventCapacity - kPanicReserve)
            return false;
        return target.controller > 127 ||
               !acceptEvent(inCount, MidiKind::ControlChange, target.controller);
    }
    const ParamDispatch dispatch = params[target.paramIndex].dispatch;
    return paramCount >= kParamChangeCapacity &&
           (dispatch == ParamDispatch::Sampled || dispatch == ParamDispatch::Setting);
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
        for (int32 j = 0; j < taken && !laneRefuses(target); ++j)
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

inline void EventQueues::addMidiPoint(const QueueTarget& target, int32_t offset,
                                      double value) noexcept
{
    MidiKind kind = MidiKind::ControlChange;
    uint16_t data1 = target.controller, data2 = toMidi(value, 127);
    if (target.controller == kThruPitchBend)
    {
        kind = MidiKind::PitchBend;
        data1 = toMidi(value, 16383);
        data2 = 0;
    }
    else if (target.controller == kThruChannelPressure)
    {
        kind = MidiKind::ChannelPressure;
        data1 = data2;
        data2 = 0;
    }
    appendInput(offset, target.channel, kind, data1, data2, 0);
}

void EventQueues::addParamPoint(size_t k, int32_t offset, double value) noexcept
{
    const double v = clampUnit(value);
    const ParamDispatch dispatch = params[k].dispatch;
    if (dispatch == ParamDispatch::PerBlock)
    {
        perBlockSeen = true;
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
    if (paramCount >= kParamChangeCapacity)
        return;
    if (paramCount > 0 && offset < paramChanges[paramCount - 1].sampleOffset)
        changesOrdered = false;
    paramChanges[paramCount++] = {offset, params[k].id, v, dispatch, paramSequence++};
}

void EventQueues::deliverUntil(int32_t lastOffset)
{
    for (; paramReadIndex < paramCount; ++paramReadIndex)
    {
        const ParamChange& change = paramChanges[changeAt(paramReadIndex)];
        if (change.sampleOffset > lastOffset)
        {
            nextChangeOffset = change.sampleOffset;
            return;
        }
        nextChangeOffset = std::numeric_limits<int32_t>::max();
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

// Near the reserve each message needs its own decision.
void EventQueues::pushControllersOneByOne(int32_t sampleOffset, uint8_t channel,
                                          const uint8_t* controllers, const uint8_t* values,
                                          size_t count) noexcept
{
    MidiEvent event{};
    event.sampleOffset = sampleOffset;
    event.channel = channel;
    event.kind = MidiKind::ControlChange;
    for (size_t i = 0; i < count; ++i)
    {
        event.data1 = controllers[i];
        event.data2 = values[i];
        pushOutput(event);
    }
}

void EventQueues::endBlock(ProcessData& data)
{
    deliverUntil(std::numeric_limits<int32_t>::max());
    if (data.outputEvents)
        writeOutputs(data.outputEvents);
    dropInput();
    outCount = 0;
}

// After the output sort, which takes the key runs as scratch: an empty intake again.
void EventQueues::dropInput() noexcept
{
    inReadIndex = inCount;
    hostRead = pointRead = 0;
    hostKeys[0] = pointKeys[0] = kNoKey;
}

void EventQueues::writeOutputs(IEventList* list)
{
    if (outOrdered)
    {
        for (uint64_t i = 0; i < outCount; ++i)
            list->addEvent(outEvents[i]);
        return;
    }
    // The index as the key's sequence: a sort by offset that keeps push order among equals.
    uint64_t* keys = hostKeys; // the block's input is read by now
    for (uint64_t i = 0; i < outCount; ++i)
        keys[i] = orderKey(outEvents[i].sampleOffset, 0, i);
    sortKeys(keys, outCount);
    for (uint64_t i = 0; i < outCount; ++i)
        list->addEvent(outEvents[keys[i] & 0xFFFF]);
}

void EventQueues::runSampleless(ProcessData& data, const InputParam* list, size_t count,
                                IParamDispatcher* target)
{
    beginBlock(data, list, count, target);
    dropInput();
    deliverUntil(std::numeric_limits<int32_t>::max());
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
