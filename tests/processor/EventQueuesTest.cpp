// The event queues as the process cycle drives them: host events and parameter changes in, one
// ordered stream out to the product, the product's events back to the host, and the CC map.
#include "framework/processor/EventQueues.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;

namespace
{

// Records every dispatcher call, in order, next to the events the product took.
struct RecordingDispatcher : IParamDispatcher
{
    void onParam(ParamID id, double v, int32 offset) override
    {
        log.push_back("param " + std::to_string(id) + " " + std::to_string(v) + " @" +
                      std::to_string(offset));
    }
    void onSetting(ParamID id, double v, int32 offset) override
    {
        log.push_back("setting " + std::to_string(id) + " " + std::to_string(v) + " @" +
                      std::to_string(offset));
    }
    void onTrigger(ParamID id, int32 offset) override
    {
        log.push_back("trigger " + std::to_string(id) + " @" + std::to_string(offset));
    }
    void onBlockParam(ParamID id, double v) override
    {
        log.push_back("block " + std::to_string(id) + " " + std::to_string(v));
    }
    std::vector<std::string> log;
};

constexpr InputParam kList[] = {
    {10, ParamDispatch::Sampled, 0.0},
    {11, ParamDispatch::PerBlock, 0.0},
    {12, ParamDispatch::Setting, 0.0},
    {13, ParamDispatch::Trigger, 0.2},
};

struct Queues
{
    std::unique_ptr<EventQueues> q = std::make_unique<EventQueues>();
    host::ProcessBlock block{512};
    RecordingDispatcher dispatcher;

    ProcessData& begin(int32 samples = 512)
    {
        ProcessData& data = block.prepare(samples);
        q->beginBlock(data, kList, std::size(kList), &dispatcher);
        return data;
    }
    // The events the product sees, with every dispatcher call logged in between.
    std::vector<MidiEvent> drain()
    {
        std::vector<MidiEvent> events;
        MidiEvent e;
        while (q->nextEvent(e))
        {
            events.push_back(e);
            dispatcher.log.push_back("event @" + std::to_string(e.sampleOffset));
        }
        return events;
    }
    // A whole block in which the product passes everything on; the host's output list.
    std::vector<OutEvent> passBlock(int32 samples = 512)
    {
        ProcessData& data = begin(samples);
        for (const MidiEvent& e : drain())
            q->pushOutput(e);
        q->endBlock(data);
        block.inEvents.clear();
        block.inParams.clear();
        return outputsOf(block.outEvents);
    }
};

MidiEvent midi(int32 offset, MidiKind kind, int data1, int data2 = 0, int channel = 0)
{
    MidiEvent e{};
    e.sampleOffset = offset;
    e.channel = static_cast<uint8_t>(channel);
    e.kind = kind;
    e.data1 = static_cast<uint16_t>(data1);
    e.data2 = static_cast<uint16_t>(data2);
    return e;
}

} // namespace

// ---- Panic reserve ----

// Queues are filled with note-ons up to the reserve and note-offs beyond, which it accepts.

struct ReserveCase
{
    int queued;
    const char* probe;
    bool accepted;
};

class PanicReserve : public ::testing::TestWithParam<ReserveCase>
{
};

// The probe as an input event: notes from the host list, controllers from thru parameters.
TEST_P(PanicReserve, inputQueueKeepsTheLastPlacesForMessagesThatStopSound)
{
    const ReserveCase c = GetParam();
    Queues t;
    for (int i = 0; i < c.queued; ++i)
        if (i < 992)
            t.block.inEvents.noteOn(0, 0, 60, 1.f);
        else
            t.block.inEvents.noteOff(0, 0, 60, 1.f);
    const std::string probe = c.probe;
    if (probe == "note on")
        t.block.inEvents.noteOn(1, 1, 61, 1.f);
    else if (probe == "note off")
        t.block.inEvents.noteOff(1, 1, 61, 1.f);
    else
        t.block.inParams.add(thru(static_cast<uint32>(std::stoi(probe.substr(3))), 1), 1, 1.0);
    t.begin();
    const auto events = t.drain();
    const bool found = !events.empty() && events.back().channel == 1;
    EXPECT_EQ(found, c.accepted);
    EXPECT_LE(events.size(), 1024u);
}

TEST_P(PanicReserve, outputQueueKeepsTheLastPlacesForMessagesThatStopSound)
{
    const ReserveCase c = GetParam();
    Queues t;
    ProcessData& data = t.begin();
    for (int i = 0; i < c.queued; ++i)
        t.q->pushOutput(midi(0, i < 992 ? MidiKind::NoteOn : MidiKind::NoteOff, 60, 100));
    const std::string probe = c.probe;
    if (probe == "note on")
        t.q->pushOutput(midi(1, MidiKind::NoteOn, 61, 100, 1));
    else if (probe == "note off")
        t.q->pushOutput(midi(1, MidiKind::NoteOff, 61, 0, 1));
    else
        t.q->pushOutput(midi(1, MidiKind::ControlChange, std::stoi(probe.substr(3)), 127, 1));
    t.q->endBlock(data);
    const auto out = outputsOf(t.block.outEvents);
    EXPECT_EQ(out.size(), static_cast<size_t>(c.queued) + (c.accepted ? 1 : 0));
    EXPECT_EQ(!out.empty() && out.back().channel == 1, c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    EventQueues, PanicReserve,
    ::testing::Values(ReserveCase{991, "note on", true}, ReserveCase{992, "note on", false},
                      ReserveCase{1000, "note on", false}, ReserveCase{1000, "note off", true},
                      ReserveCase{1000, "cc 120", true}, ReserveCase{1000, "cc 123", true},
                      ReserveCase{1000, "cc 121", false}, ReserveCase{1023, "note off", true},
                      ReserveCase{1024, "note off", false}, ReserveCase{1024, "cc 123", false}));

// ---- Thru parameters and host events decoding ----

struct DecodeCase
{
    uint32 id;
    double value;
    int32 offset;
    MidiKind kind;
    int channel;
    int data1;
    int data2;
};

class ThruDecoding : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(ThruDecoding, thruChangeBecomesTheMidiEventItStandsFor)
{
    const DecodeCase c = GetParam();
    Queues t;
    t.block.inParams.add(c.id, c.offset, c.value);
    t.begin();
    const auto events = t.drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.kind);
    EXPECT_EQ(events[0].channel, c.channel);
    EXPECT_EQ(events[0].data1, c.data1);
    EXPECT_EQ(events[0].data2, c.data2);
    EXPECT_EQ(events[0].sampleOffset, c.offset);
    EXPECT_EQ(events[0].origin, 0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    EventQueues, ThruDecoding,
    ::testing::Values(DecodeCase{0x20010, 1.0, 5, MidiKind::ControlChange, 0, 1, 127},
                      DecodeCase{0x20000 + 129 * 16 + 3, 0.5, 0, MidiKind::PitchBend, 3, 8192, 0},
                      DecodeCase{0x20000, 0.0, 7, MidiKind::ControlChange, 0, 0, 0},
                      DecodeCase{0x20800, 1.0, 0, MidiKind::ChannelPressure, 0, 127, 0},
                      DecodeCase{0x20810, 1.0, 0, MidiKind::PitchBend, 0, 16383, 0},
                      DecodeCase{0x2081F, 0.0, 0, MidiKind::PitchBend, 15, 0, 0},
                      DecodeCase{0x20070, 0.5, 0, MidiKind::ControlChange, 0, 7, 64},
                      DecodeCase{0x20070, 1.7, 0, MidiKind::ControlChange, 0, 7, 127},
                      DecodeCase{0x20070, -0.2, 0, MidiKind::ControlChange, 0, 7, 0},
                      DecodeCase{0x20070, kNaN, 0, MidiKind::ControlChange, 0, 7, 0},
                      DecodeCase{0x20000 + 128 * 16 + 9, 0.3, 0, MidiKind::ChannelPressure, 9, 38,
                                 0}));

TEST(EventQueues, idsOutsideTheThruRangeAndUnknownIdsAreIgnored)
{
    Queues t;
    for (uint32 id : {0x1FFFFu, 0x20820u, 0x10003u, 999u})
        t.block.inParams.add(id, 0, 1.0);
    t.begin();
    EXPECT_TRUE(t.drain().empty());
    EXPECT_TRUE(t.dispatcher.log.empty());
}

struct HostEventCase
{
    const char* name;
    Event event;
    bool kept;
    MidiKind kind;
    int data1;
    int data2;
};

Event hostEvent(uint16 type, int16 channel, int16 pitch, float value)
{
    Event e{};
    e.type = type;
    e.sampleOffset = 3;
    switch (type)
    {
    case Event::kNoteOnEvent:
        e.noteOn = {channel, pitch, 0.f, value, 0, -1};
        break;
    case Event::kNoteOffEvent:
        e.noteOff = {channel, pitch, value, -1, 0.f};
        break;
    case Event::kPolyPressureEvent:
        e.polyPressure = {channel, pitch, value, -1};
        break;
    case Event::kLegacyMIDICCOutEvent:
        e.midiCCOut = {7, static_cast<int8>(channel), 100, 0};
        break;
    default:
        break;
    }
    return e;
}

TEST(EventQueues, hostEventsAreConvertedOrDroppedByTypeAndChannel)
{
    static const uint8 sysex[] = {0xF0, 0x01, 0xF7};
    Event data{};
    data.type = Event::kDataEvent;
    data.data = {3, DataEvent::kMidiSysEx, sysex};
    const HostEventCase cases[] = {
        {"note on", hostEvent(Event::kNoteOnEvent, 2, 60, 0.5f), true, MidiKind::NoteOn, 60, 64},
        {"note off", hostEvent(Event::kNoteOffEvent, 15, 61, 1.f), true, MidiKind::NoteOff, 61,
         127},
        {"poly pressure", hostEvent(Event::kPolyPressureEvent, 0, 62, 0.25f), true,
         MidiKind::PolyPressure, 62, 32},
        {"velocity above one", hostEvent(Event::kNoteOnEvent, 0, 60, 2.f), true, MidiKind::NoteOn,
         60, 254},
        {"negative velocity", hostEvent(Event::kNoteOnEvent, 0, 60, -1.f), true, MidiKind::NoteOn,
         60, 0},
        {"channel 16", hostEvent(Event::kNoteOnEvent, 16, 60, 1.f), false, MidiKind::NoteOn, 0, 0},
        {"channel -1", hostEvent(Event::kNoteOnEvent, -1, 60, 1.f), false, MidiKind::NoteOn, 0, 0},
        {"legacy cc", hostEvent(Event::kLegacyMIDICCOutEvent, 0, 0, 0), false, MidiKind::NoteOn, 0,
         0},
        {"system exclusive", data, false, MidiKind::NoteOn, 0, 0},
        {"note expression", hostEvent(Event::kNoteExpressionValueEvent, 0, 0, 0), false,
         MidiKind::NoteOn, 0, 0},
    };
    for (const HostEventCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Queues t;
        t.block.inEvents.add(c.event);
        t.begin();
        const auto events = t.drain();
        ASSERT_EQ(events.size(), c.kept ? 1u : 0u);
        if (!c.kept)
            continue;
        EXPECT_EQ(events[0].kind, c.kind);
        EXPECT_EQ(events[0].data1, c.data1);
        EXPECT_EQ(events[0].data2, c.data2);
        EXPECT_EQ(events[0].sampleOffset, 3);
        EXPECT_EQ(events[0].origin, 1);
    }
}

// ---- Offsets and order ----

TEST(EventQueues, pointOffsetsAreClampedIntoTheBlock)
{
    const struct
    {
        int32 samples;
        int32 offset;
        int32 expected;
    } cases[] = {{512, 700, 511}, {512, -4, 0}, {512, 511, 511}, {64, 64, 63}, {1, 9, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        Queues t;
        t.block.inParams.add(thru(7, 0), c.offset, 0.5);
        t.block.inParams.add(10, c.offset, 0.5);
        t.begin(c.samples);
        const auto events = t.drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].sampleOffset, c.expected);
        ASSERT_EQ(t.dispatcher.log.size(), 2u);
        EXPECT_EQ(t.dispatcher.log[0], "param 10 0.500000 @" + std::to_string(c.expected));
    }
}

TEST(EventQueues, outputOffsetsChannelsAndDataAreLimitedWhenPushed)
{
    Queues t;
    ProcessData& data = t.begin(64);
    t.q->pushOutput(midi(100, MidiKind::NoteOn, 300, 200, 20));
    t.q->pushOutput(midi(-5, MidiKind::PitchBend, 20000, 9));
    t.q->pushOutput(midi(1, MidiKind::ProgramChange, 200, 9));
    t.q->pushOutput(midi(2, static_cast<MidiKind>(7), 1, 1));
    t.q->pushOutput(midi(2, static_cast<MidiKind>(200), 1, 1));
    t.q->endBlock(data);
    const std::vector<OutEvent> expected = {
        cc(0, 0, kPitchBend, 127, 127),
        cc(1, 0, kCtrlProgramChange, 127),
        {63, kNoteOn, 15, 127, 127},
    };
    EXPECT_EQ(outputsOf(t.block.outEvents), expected);
}

TEST(EventQueues, inputIsOrderedByOffsetWithParameterEventsFirstAtEqualOffsets)
{
    Queues t;
    t.block.inEvents.noteOn(20, 0, 60, 1.f);
    t.block.inEvents.noteOn(5, 0, 61, 1.f);
    t.block.inEvents.noteOn(10, 0, 62, 1.f);
    t.block.inEvents.noteOff(10, 0, 63, 1.f);
    t.block.inParams.add(thru(7, 0), 10, 0.5);
    t.block.inParams.add(thru(7, 0), 2, 0.5);
    t.begin();
    std::vector<std::pair<int32, int>> order;
    for (const MidiEvent& e : t.drain())
        order.push_back({e.sampleOffset, e.data1});
    const std::vector<std::pair<int32, int>> expected = {{2, 7},   {5, 61},  {10, 7},
                                                         {10, 62}, {10, 63}, {20, 60}};
    EXPECT_EQ(order, expected);
}

TEST(EventQueues, hostOutputListGetsEventsSortedByOffsetThenPushOrder)
{
    Queues t;
    ProcessData& data = t.begin();
    t.q->pushOutput(midi(9, MidiKind::ControlChange, 22, 1));
    t.q->pushOutput(midi(3, MidiKind::ControlChange, 23, 2));
    t.q->pushOutput(midi(9, MidiKind::ControlChange, 24, 3));
    t.q->pushOutput(midi(3, MidiKind::ControlChange, 25, 4));
    t.q->endBlock(data);
    const std::vector<OutEvent> expected = {cc(3, 0, 23, 2), cc(3, 0, 25, 4), cc(9, 0, 22, 1),
                                            cc(9, 0, 24, 3)};
    EXPECT_EQ(outputsOf(t.block.outEvents), expected);
}

TEST(EventQueues, outputKindsBecomeTheirVst3Events)
{
    Queues t;
    ProcessData& data = t.begin();
    t.q->pushOutput(midi(0, MidiKind::NoteOff, 60, 64, 1));
    t.q->pushOutput(midi(1, MidiKind::NoteOn, 61, 127, 2));
    t.q->pushOutput(midi(2, MidiKind::PolyPressure, 62, 32, 3));
    t.q->pushOutput(midi(3, MidiKind::ControlChange, 7, 100, 4));
    t.q->pushOutput(midi(4, MidiKind::ProgramChange, 5, 99, 5));
    t.q->pushOutput(midi(5, MidiKind::ChannelPressure, 90, 99, 6));
    t.q->pushOutput(midi(6, MidiKind::PitchBend, 8192, 0, 7));
    t.q->endBlock(data);
    const std::vector<OutEvent> expected = {
        {0, kNoteOff, 1, 60, 64},        {1, kNoteOn, 2, 61, 127},
        {2, kPoly, 3, 62, 32},           cc(3, 4, 7, 100),
        cc(4, 5, kCtrlProgramChange, 5), cc(5, 6, kAfterTouch, 90),
        cc(6, 7, kPitchBend, 0, 64),
    };
    EXPECT_EQ(outputsOf(t.block.outEvents), expected);
    const auto& events = t.block.outEvents.events();
    EXPECT_EQ(events[1].noteOn.noteId, -1);
    EXPECT_FLOAT_EQ(events[0].noteOff.velocity, 64.f / 127.f);
    EXPECT_EQ(events[1].busIndex, 0);
}

TEST(EventQueues, outputListThatRefusesKeepsWhatFitsAndTheQueueEmpties)
{
    Queues t;
    t.block.outEvents.capacity = 2;
    ProcessData& data = t.begin();
    for (int i = 0; i < 5; ++i)
        t.q->pushOutput(midi(i, MidiKind::ControlChange, 20 + i, 1));
    t.q->endBlock(data);
    EXPECT_EQ(t.block.outEvents.getEventCount(), 2);
    t.block.outEvents.capacity = 100;
    EXPECT_TRUE(t.passBlock().empty()) << "nothing of the last block is written again";
}

// ---- Delivery of parameter changes ----

TEST(EventQueues, parameterDueAtAnEventsOffsetIsDeliveredBeforeTheEvent)
{
    Queues t;
    t.block.inParams.add(10, 10, 0.3);
    t.block.inParams.add(10, 11, 0.4);
    t.block.inParams.add(12, 0, 0.9);
    t.block.inEvents.noteOn(10, 0, 60, 1.f);
    ProcessData& data = t.begin();
    t.drain();
    t.q->endBlock(data);
    const std::vector<std::string> expected = {"setting 12 0.900000 @0", "param 10 0.300000 @10",
                                               "event @10", "param 10 0.400000 @11"};
    EXPECT_EQ(t.dispatcher.log, expected);
}

TEST(EventQueues, perBlockParameterIsDeliveredOnceWithItsLatestPoint)
{
    Queues t;
    t.block.inParams.add(11, 3, 0.1);
    t.block.inParams.add(11, 100, 0.2);
    t.block.inParams.add(11, 100, 0.3);
    t.block.inParams.add(11, 50, 0.9);
    t.block.inEvents.noteOn(0, 0, 60, 1.f);
    t.begin();
    // Delivered while the block begins, before any event.
    EXPECT_EQ(t.dispatcher.log, std::vector<std::string>{"block 11 0.300000"});
    t.drain();
    EXPECT_EQ(t.dispatcher.log.size(), 2u);
    t.block.inEvents.clear();
    t.block.inParams.clear();
    t.passBlock();
    EXPECT_EQ(t.dispatcher.log.size(), 2u) << "no value in a block without points";
}

TEST(EventQueues, triggerFiresOnEachRisingCrossingOfOneHalf)
{
    Queues t;
    const double moves[] = {0.2, 0.7, 0.9, 0.1, 0.6, 0.5, 0.51};
    for (int i = 0; i < 7; ++i)
        t.block.inParams.add(13, i, moves[i]);
    t.passBlock();
    const std::vector<std::string> expected = {"trigger 13 @1", "trigger 13 @4", "trigger 13 @6"};
    EXPECT_EQ(t.dispatcher.log, expected);
}

TEST(EventQueues, triggerRemembersItsLastValueAcrossBlocks)
{
    Queues t;
    t.block.inParams.add(13, 0, 0.8); // seeded 0.2: fires
    t.passBlock();
    t.block.inParams.add(13, 0, 0.9); // still high: no crossing
    t.passBlock();
    t.block.inParams.add(13, 0, 0.0);
    t.block.inParams.add(13, 1, 1.0);
    t.passBlock();
    const std::vector<std::string> expected = {"trigger 13 @0", "trigger 13 @1"};
    EXPECT_EQ(t.dispatcher.log, expected);
}

TEST(EventQueues, parameterValuesReachTheProductWithinZeroAndOne)
{
    Queues t;
    t.block.inParams.add(10, 0, 1.5);
    t.block.inParams.add(10, 1, -0.5);
    t.block.inParams.add(10, 2, kNaN);
    t.passBlock();
    const std::vector<std::string> expected = {"param 10 1.000000 @0", "param 10 0.000000 @1",
                                               "param 10 0.000000 @2"};
    EXPECT_EQ(t.dispatcher.log, expected);
}

// ---- Budgets ----

TEST(EventQueues, onlyTheFirst4096HostEventsAreRead)
{
    for (int skipped : {4095, 4096})
    {
        SCOPED_TRACE(skipped);
        Queues t;
        Event sysex{};
        sysex.type = Event::kDataEvent;
        for (int i = 0; i < skipped; ++i)
            t.block.inEvents.add(sysex);
        t.block.inEvents.noteOff(0, 0, 60, 1.f);
        t.begin();
        EXPECT_EQ(t.drain().size(), skipped < 4096 ? 1u : 0u);
    }
}

TEST(EventQueues, onlyTheFirst4096ParameterQueuesAreRead)
{
    for (uint32 others : {4095u, 4096u})
    {
        SCOPED_TRACE(others);
        Queues t;
        for (uint32 i = 0; i < others; ++i)
            t.block.inParams.add(1000 + i, 0, 0.5); // ids nobody knows
        t.block.inParams.add(thru(7, 0), 0, 0.5);
        t.begin();
        EXPECT_EQ(t.drain().size(), others < 4096 ? 1u : 0u);
    }
}

TEST(EventQueues, allQueuesShareABudgetOf4096Points)
{
    for (int points : {4095, 4096})
    {
        SCOPED_TRACE(points);
        Queues t;
        for (int i = 0; i < points; ++i)
            t.block.inParams.add(11, i % 512, 0.5); // per-block: no record, only budget
        t.block.inParams.add(thru(7, 0), 0, 0.5);
        t.begin();
        EXPECT_EQ(t.drain().size(), points < 4096 ? 1u : 0u);
    }
}

TEST(EventQueues, atMost512TimedParameterChangesPerBlock)
{
    Queues t;
    for (int i = 0; i < 600; ++i)
        t.block.inParams.add(10, i % 512, 0.5);
    t.passBlock();
    EXPECT_EQ(t.dispatcher.log.size(), 512u);
}

// ---- Blocks without samples, missing members ----

TEST(EventQueues, samplelessBlockDeliversParametersAndForwardsNoEvents)
{
    Queues t;
    t.block.inEvents.noteOn(0, 0, 60, 1.f);
    t.block.inParams.add(thru(1, 0), 0, 1.0);
    t.block.inParams.add(10, 5, 0.5);
    t.block.inParams.add(11, 5, 0.25);
    ProcessData& data = t.block.prepare(0);
    t.q->runSampleless(data, kList, std::size(kList), &t.dispatcher);
    t.q->pushOutput(midi(0, MidiKind::NoteOn, 60, 100));
    MidiEvent e;
    EXPECT_FALSE(t.q->nextEvent(e));
    t.q->endBlock(data);
    EXPECT_EQ(t.block.outEvents.getEventCount(), 0);
    const std::vector<std::string> expected = {"block 11 0.250000", "param 10 0.500000 @0"};
    EXPECT_EQ(t.dispatcher.log, expected);
}

TEST(EventQueues, missingListsAndDispatcherAreSkipped)
{
    Queues t;
    ProcessData& data = t.block.prepare(64);
    t.block.inParams.add(10, 0, 0.5);
    data.inputEvents = nullptr;
    data.outputEvents = nullptr;
    t.q->beginBlock(data, kList, std::size(kList), nullptr);
    t.q->pushOutput(midi(0, MidiKind::NoteOn, 60, 100));
    MidiEvent e;
    EXPECT_FALSE(t.q->nextEvent(e));
    t.q->endBlock(data);
    data.inputParameterChanges = nullptr;
    t.q->beginBlock(data, nullptr, 0, &t.dispatcher);
    t.q->endBlock(data);
    EXPECT_TRUE(t.dispatcher.log.empty());
}

// ---- CC map ----

std::vector<uint8_t> rowBytes(std::initializer_list<CcMapRow> rows)
{
    std::vector<uint8_t> bytes;
    for (const CcMapRow& r : rows)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(r.id >> (8 * i)));
        bytes.push_back(r.channel);
        bytes.push_back(r.reserved);
        bytes.push_back(static_cast<uint8_t>(r.controller));
        bytes.push_back(static_cast<uint8_t>(r.controller >> 8));
    }
    return bytes;
}

tresult sendRows(EventQueues& q, const void* bytes, uint32 size, bool withRows = true)
{
    IPtr<IMessage> msg = owned(new HostMessage);
    msg->setMessageID("mfk.cc.map");
    if (withRows)
        msg->getAttributes()->setBinary("rows", bytes, size);
    return q.handleCcMapMessage(msg);
}

// Which MIDI each of the given catch ids stands for in the next block.
std::vector<std::tuple<uint32, int, int>> mapped(Queues& t, std::initializer_list<uint32> ids)
{
    std::vector<std::tuple<uint32, int, int>> result;
    for (uint32 id : ids)
    {
        t.block.inParams.add(id, 0, 1.0);
        t.begin();
        for (const MidiEvent& e : t.drain())
            result.push_back({id, e.channel, e.kind == MidiKind::ControlChange ? e.data1 : -1});
        t.block.inParams.clear();
    }
    return result;
}

TEST(EventQueues, ccMapOfTwentyBytesStagesTwoRowsForTheNextBlock)
{
    Queues t;
    auto bytes = rowBytes({{0x10003, 3, 0, 22}, {0x10014, 4, 0, 23}, {0x10025, 5, 0, 24}});
    ASSERT_EQ(sendRows(*t.q, bytes.data(), 20), kResultOk);
    const std::vector<std::tuple<uint32, int, int>> expected = {{0x10003, 3, 22}, {0x10014, 4, 23}};
    EXPECT_EQ(mapped(t, {0x10003, 0x10014, 0x10025}), expected);
}

TEST(EventQueues, ccMapSkipsInvalidRowsAndKeepsTheFirstOfDuplicateIds)
{
    Queues t;
    auto bytes = rowBytes({{0x10000, 16, 0, 22},
                           {0x10001, 1, 0, 130},
                           {0x10002, 2, 0, 40},
                           {0x10002, 9, 0, 41},
                           {0x10003, 3, 0, 128},
                           {0x10004, 4, 0, 129}});
    ASSERT_EQ(sendRows(*t.q, bytes.data(), static_cast<uint32>(bytes.size())), kResultOk);
    const std::vector<std::tuple<uint32, int, int>> expected = {
        {0x10002, 2, 40}, {0x10003, 3, -1}, {0x10004, 4, -1}};
    EXPECT_EQ(mapped(t, {0x10000, 0x10001, 0x10002, 0x10003, 0x10004}), expected);
}

TEST(EventQueues, newCcMapReplacesTheOldOneAndAnEmptyOneClearsIt)
{
    Queues t;
    auto first = rowBytes({{0x10000, 0, 0, 22}});
    auto second = rowBytes({{0x10010, 0, 0, 23}});
    sendRows(*t.q, first.data(), 8);
    EXPECT_EQ(mapped(t, {0x10000}).size(), 1u);
    sendRows(*t.q, second.data(), 8);
    sendRows(*t.q, first.data(), 8); // replaces the map not yet taken
    EXPECT_EQ(mapped(t, {0x10010}).size(), 0u);
    EXPECT_EQ(mapped(t, {0x10000}).size(), 1u);
    ASSERT_EQ(sendRows(*t.q, first.data(), 4), kResultOk); // less than one row
    EXPECT_EQ(mapped(t, {0x10000}).size(), 0u);
}

TEST(EventQueues, ccMapMessageWithoutRowsIsRefusedAndTheMapStays)
{
    Queues t;
    auto rows = rowBytes({{0x10000, 0, 0, 22}});
    sendRows(*t.q, rows.data(), 8);
    EXPECT_EQ(sendRows(*t.q, nullptr, 0, false), kResultFalse);
    EXPECT_EQ(t.q->handleCcMapMessage(nullptr), kResultFalse);
    EXPECT_FALSE(t.q->stageCcMap(nullptr, 3));
    EXPECT_EQ(mapped(t, {0x10000}).size(), 1u);
}

TEST(EventQueues, ccMapOfMoreThan128RowsKeepsTheFirst128)
{
    Queues t;
    std::vector<CcMapRow> rows;
    for (uint32 i = 0; i < 130; ++i)
        rows.push_back({0x30000 + i, 0, 0, 7});
    ASSERT_TRUE(t.q->stageCcMap(rows.data(), rows.size()));
    EXPECT_EQ(mapped(t, {0x30000 + 127}).size(), 1u);
    EXPECT_EQ(mapped(t, {0x30000 + 128}).size(), 0u);
}

// Maps handed over while the audio thread keeps taking them arrive whole: every block sees one
// map, never rows of two. The message thread may be refused, the audio thread never waits.
TEST(EventQueues, ccMapHandOverUnderConcurrentBlocksNeverTearsAMap)
{
    Queues t;
    std::vector<CcMapRow> maps[2];
    for (int m = 0; m < 2; ++m)
        for (uint32 ch = 0; ch < 16; ++ch)
            for (uint32 slot = 0; slot < 8; ++slot)
                maps[m].push_back({0x10000 + slot * 16 + ch, static_cast<uint8_t>(ch), 0,
                                   static_cast<uint16_t>(20 + m)});
    t.q->stageCcMap(maps[0].data(), maps[0].size());
    for (uint32 id = 0x10000; id < 0x10080; ++id)
        t.block.inParams.add(id, 0, 1.0);

    std::atomic<bool> stop{false};
    int sent = 0;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 2000 && !stop; ++i)
                sent += t.q->stageCcMap(maps[i % 2].data(), maps[i % 2].size()) ? 1 : 0;
            stop = true;
        });
    int torn = 0;
    int blocks = 0;
    bool mapTaken = false; // a busy writer may keep the first map from the audio thread a while
    // One block always runs after the writer is seen to stop, so its last map is surely taken
    // even when every block before lost the race to it.
    for (bool last = false; !last;)
    {
        last = stop && blocks >= 10;
        ProcessData& data = t.block.prepare(512);
        t.q->beginBlock(data, nullptr, 0, nullptr);
        MidiEvent e;
        int first = -1;
        int count = 0;
        while (t.q->nextEvent(e))
        {
            first = first < 0 ? e.data1 : first;
            torn += e.data1 != first ? 1 : 0;
            ++count;
        }
        mapTaken = mapTaken || count > 0;
        torn += mapTaken && count != 128 ? 1 : 0;
        t.block.outEvents.clear();
        ++blocks;
    }
    writer.join();
    EXPECT_TRUE(mapTaken);
    EXPECT_EQ(torn, 0);
    EXPECT_GT(sent, 0);
}
