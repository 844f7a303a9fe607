// process() allocates, frees and locks nothing, on every path a block can take. Only the
// process call itself is observed; the host side is filled and warmed before it.
#include "ProcessorHarness.h"
#include "TestProduct.h"
#include "framework/processor/EventQueues.h"
#include "product/BarvoxSettings.h"
#include "product/MorphLearn.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;
using namespace vxm::barvox;

namespace
{

// Runs one block and returns what process() did to heap and locks. Filling the host's lists and
// preparing the block happen before the scope opens, so that host work is not counted against the
// processor.
template <class P>
RealtimeCounts observedProcess(Harness<P>& h, int32 samples = 512,
                               SymbolicSampleSizes size = kSample32)
{
    warmHostOutputs(h.block);
    ProcessData& data = h.block.prepare(samples, size);
    RealtimeCounts counts;
    {
        RealtimeScope scope;
        const tresult r = h.processor->process(data);
        // The counts are taken before the result is checked, because a failing expectation
        // allocates its message while the scope is still open.
        counts = scope.counts();
        EXPECT_EQ(r, kResultOk);
    }
    // Empties the inputs as Harness::run does, so a second call gives the processor a block with
    // no new input.
    h.block.inEvents.clear();
    h.block.inParams.clear();
    return counts;
}

std::string describe(const RealtimeCounts& c)
{
    return std::to_string(c.allocations) + " allocations, " + std::to_string(c.deallocations) +
           " frees, " + std::to_string(c.locks) + " locks";
}

// A block of ordinary playing: one note with pressure, two drawbar edits at sample 2, and a wheel
// ramp of 16 points, 32 samples apart, from 0 to 1. The drawbars change between the first wheel
// point at 0 and the second at 32, so both kinds of input have to be merged by time.
void busyBlock(host::ProcessBlock& b)
{
    b.inEvents.noteOn(0, 0, 60, 0.8f);
    b.inEvents.polyPressure(4, 0, 60, 0.3f);
    b.inEvents.noteOff(300, 0, 60, 0.f);
    b.inParams.add(kParamDrawbarA + 3, 2, 0.5);
    b.inParams.add(kParamDrawbarB + 1, 2, 0.25);
    for (int i = 0; i < 16; ++i)
        b.inParams.add(thru(1, 0), i * 32, i / 15.0);
}

void fullBlock(host::ProcessBlock& b)
{
    // Offsets run from 0 to 511 and start over eight times, so the list is not in time order. Even
    // i is always an even channel and odd i an odd one, so no note-off here ends a note-on from
    // this loop.
    for (int i = 0; i < 4096; ++i)
    {
        if (i % 2)
            b.inEvents.noteOff(i % 512, static_cast<int16>(i % 16), 60, 0.f);
        else
            b.inEvents.noteOn(i % 512, static_cast<int16>(i % 16), 60, 1.f);
    }
    for (int i = 0; i < 4096; ++i)
    {
        const uint32 ids[] = {thru(1, 0),     thru(7, 3),         thru(129, 2),     thru(24, 0),
                              kParamDrawbarA, kParamDrawbarB + 4, kParamRangeStart, 0x10005};
        // The offsets go up to 599, past the end of a 512-sample block: i = 73 gives 511 and i =
        // 74 gives 518. Each of the eight ids gets 512 points.
        b.inParams.add(ids[i % 8], (i * 7) % 600, (i % 128) / 127.0);
    }
}

} // namespace

TEST(ProcessRealtime, barvoxBlocksTouchNoHeapAndNoLock)
{
    // Each row is one way through process(). setUp does its work before the observed call, where
    // allocating is allowed, since messages and state streams need the heap.
    const struct
    {
        const char* name;
        std::function<void(BarvoxHarness&)> setUp; // main-thread work before the block
        int32 samples;
        SymbolicSampleSizes size;
    } paths[] = {
        {"empty block", [](BarvoxHarness&) {}, 512, kSample32},
        {"notes, wheel and drawbars", [](BarvoxHarness& h) { busyBlock(h.block); }, 512, kSample32},
        {"thru controllers, pressure and bend",
         [](BarvoxHarness& h)
         {
             // Numbers 128 and 129 are the VST3 controller numbers for channel pressure and pitch
             // bend, which follow the 128 MIDI controllers.
             h.block.inParams.add(thru(7, 0), 1, 0.5);
             h.block.inParams.add(thru(128, 4), 2, 0.5);
             h.block.inParams.add(thru(129, 15), 3, 0.5);
         },
         512, kSample32},
        {"catching",
         [](BarvoxHarness& h)
         {
             // 22 to 30 are the nine controllers the drawbars use by default, here coming in
             // instead of going out.
             for (uint32 cc = 22; cc <= 30; ++cc)
                 h.block.inParams.add(thru(cc, 0), 5, 0.7);
         },
         512, kSample32},
        {"state re-delivery",
         [](BarvoxHarness& h)
         {
             MemoryStream stream;
             h.component->getState(&stream);
             // getState leaves the stream at its end, so it has to be rewound before setState can
             // read it.
             stream.seek(0, IBStream::kIBSeekSet, nullptr);
             h.component->setState(&stream);
             busyBlock(h.block);
         },
         512, kSample32},
        {"settings change",
         [](BarvoxHarness& h)
         {
             h.block.inParams.add(kParamFirstCc, 0, 0.5);
             h.block.inParams.add(kParamRangeStart + 2, 0, 0.5);
             h.block.inParams.add(thru(1, 0), 0, 0.0);
         },
         512, kSample32},
        {"settings handed over by message",
         [](BarvoxHarness& h)
         {
             for (uint32 id :
                  {kParamFirstCc, kParamRangeStart + 3, kSettingMorphCc, kSettingMorphChannel,
                   kSettingMorphMode, kSettingSendEdits, kSettingDrawbarValues})
                 EXPECT_EQ(h.sendEdit(id, 0.25), kResultOk);
             // The edits sent by message wait for the next block, so the observed call takes them
             // over together with a full set of normal input.
             busyBlock(h.block);
         },
         512, kSample32},
        {"another morph controller in switch mode, values the other way round",
         [](BarvoxHarness& h)
         {
             EXPECT_EQ(h.sendEdit(kSettingMorphCc, 11.0 / 127), kResultOk);
             EXPECT_EQ(h.sendEdit(kSettingMorphChannel, 2.0 / 15), kResultOk);
             EXPECT_EQ(h.sendEdit(kSettingMorphMode, 1.0), kResultOk);
             EXPECT_EQ(h.sendEdit(kSettingDrawbarValues, 1.0), kResultOk);
             // Controller 11 on channel 2 jumps between 0 and 127 every 32 samples, so the switch
             // has to change sides again and again within one block. The former morph controller
             // and a drawbar controller arrive in between.
             for (int i = 0; i < 16; ++i)
                 h.block.inParams.add(thru(11, 2), i * 32, (i % 2 ? 127 : 0) / 127.0);
             h.block.inParams.add(thru(1, 0), 3, 0.5);
             h.block.inParams.add(thru(25, 0), 7, 0.5);
         },
         512, kSample32},
        {"edits sent at once",
         [](BarvoxHarness& h)
         {
             EXPECT_EQ(h.sendEdit(kSettingSendEdits, 1.0), kResultOk);
             busyBlock(h.block);
             // Nine edits at samples 40, 90 and so on to 440, with a threshold edit at 300 between
             // the sixth and the seventh.
             for (int i = 0; i < 9; ++i)
                 h.block.inParams.add(kParamDrawbarA + static_cast<uint32>(i), 40 + i * 50,
                                      (i % 3) / 8.0);
             h.block.inParams.add(kParamRangeStart + 4, 300, 0.4);
         },
         512, kSample32},
        {"learning",
         [](BarvoxHarness& h)
         {
             IPtr<IMessage> msg = owned(new HostMessage);
             msg->setMessageID(kLearnMessageId);
             msg->getAttributes()->setInt(kLearnActionAttr, kLearnStart);
             // Learning is started by message before the block, so the controllers below reach a
             // processor that is already listening.
             EXPECT_EQ(h.connection->notify(msg), kResultOk);
             h.block.inParams.add(thru(22, 0), 1, 0.5);
             h.block.inParams.add(thru(12, 5), 2, 0.5);
             h.block.inParams.add(thru(12, 5), 9, 1.0);
         },
         512, kSample32},
        {"zero samples", [](BarvoxHarness& h) { busyBlock(h.block); }, 0, kSample32},
        {"64-bit", [](BarvoxHarness& h) { busyBlock(h.block); }, 512, kSample64},
        {"cc map taken and used",
         [](BarvoxHarness& h)
         {
             const uint8_t rows[16] = {0x05, 0, 1, 0, 0, 0, 1, 0, 0x06, 0, 1, 0, 3, 0, 74, 0};
             h.sendCcMap(rows, sizeof(rows));
             h.block.inParams.add(0x10005, 3, 0.5);
             h.block.inParams.add(0x10006, 4, 0.5);
         },
         512, kSample32},
        {"full queues", [](BarvoxHarness& h) { fullBlock(h.block); }, 512, kSample32},
        {"host refuses output parameters",
         [](BarvoxHarness& h)
         {
             h.block.outParams.refuseAdd = true;
             h.block.inParams.add(thru(22, 0), 0, 0.5);
         },
         512, kSample32},
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.name);
        // A new processor for each row keeps settings, learning or a refused output of one path
        // from reaching the next.
        BarvoxHarness h(newBarvox());
        h.run(); // the indicators of setActive, and the kit's first-use storage
        path.setUp(h);
        const RealtimeCounts counts = observedProcess(h, path.samples, path.size);
        EXPECT_TRUE(counts.clean()) << describe(counts);
        // And the block after, which still carries retries or a new map state.
        const RealtimeCounts next = observedProcess(h, path.samples, path.size);
        EXPECT_TRUE(next.clean()) << describe(next);
    }
}

// Every sort the queues may need: host lists counted and compared, interleaved lanes,
// parameter records out of order, and output pushed back in time.
TEST(ProcessRealtime, queueSortsTouchNoHeapAndNoLock)
{
    // The callbacks do nothing, so whatever is counted comes from the queues and not from a
    // product behind them.
    struct : IParamDispatcher
    {
        void onParam(ParamID, double, int32) override {}
        void onSetting(ParamID, double, int32) override {}
        void onTrigger(ParamID, int32) override {}
        void onBlockParam(ParamID, double) override {}
    } dispatcher;
    const InputParam params[] = {{10, ParamDispatch::Sampled, 0.0}};
    // The first spread keeps the offsets within the length of the block, the second scatters them
    // far beyond it, so that the sort cannot rely on a small range.
    for (int32 spread : {512, 100000})
    {
        SCOPED_TRACE(spread);
        // Created before the scope opens, so its own allocation is not counted.
        auto queues = std::make_unique<EventQueues>();
        host::ProcessBlock block(512);
        // Multiplying by 7919 shuffles the order: with a spread of 512, i = 0 gives -3 and i = 1
        // gives 236. The subtraction also puts an offset before the start of the block.
        for (int i = 0; i < 900; ++i)
            block.inEvents.noteOn((i * 7919) % spread - 3, 0, 60, 1.f);
        for (int i = 0; i < 400; ++i)
        {
            block.inParams.add(thru(static_cast<uint32>(i % 4), 0), (i * 37) % 512, 0.5);
            block.inParams.add(10, (i * 53) % 512, 0.5);
        }
        warmHostOutputs(block);
        ProcessData& data = block.prepare(512);
        RealtimeCounts counts;
        {
            RealtimeScope scope;
            queues->beginBlock(data, params, 1, &dispatcher);
            MidiEvent e;
            int32 back = 511;
            while (queues->nextEvent(e))
            {
                // Each event goes out one sample earlier than the one before, the worst order for
                // the output sort. After 512 events the offset drops below zero.
                e.sampleOffset = back--;
                queues->pushOutput(e);
            }
            queues->endBlock(data);
            counts = scope.counts();
        }
        EXPECT_TRUE(counts.clean()) << describe(counts);
        // The loop pushes more than the output queue takes. Ordinary events may fill it only up to
        // kPanicReserve places before its capacity, and the rest are dropped without growing it.
        EXPECT_EQ(block.outEvents.getEventCount(),
                  static_cast<int32>(EventQueues::kEventCapacity - EventQueues::kPanicReserve));
    }
}

TEST(ProcessRealtime, blocksAfterAnExceptionTouchNoHeapAndNoLock)
{
    Harness<TestProduct> h(new TestProduct);
    h.engine->throwInEvents = true;
    h.engine->publishValue = 0.3;
    // This block is not observed, so the exception's own allocation does not count. What matters
    // is the state the processor is left in.
    h.run(); // the throw itself allocates its exception object
    h.engine->throwInEvents = false;
    for (int block = 0; block < 3; ++block)
    {
        busyBlock(h.block);
        const RealtimeCounts counts = observedProcess(h);
        EXPECT_TRUE(counts.clean()) << describe(counts);
    }
    // Nothing comes out although throwInEvents is off again and the blocks contain notes. The
    // output list is emptied before each observed block, so this looks at the last of the three.
    EXPECT_TRUE(h.block.outEvents.events().empty());
}

TEST(ProcessRealtime, guardSeesAProductThatAllocatesInProcess)
{
    // The same observation catches a fault: the test product's log grows inside process.
    Harness<TestProduct> h(new TestProduct);
    h.run();
    h.engine->logging = true;
    busyBlock(h.block);
    // Without this check, a guard that counted nothing would let the tests above pass.
    EXPECT_GT(observedProcess(h).allocations, 0u);
}
