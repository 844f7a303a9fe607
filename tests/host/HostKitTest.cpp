// The parts of the host kit other tests lean on: block wiring, allocation-free reuse of the
// output lists, the refusal switches, the failing stream and the bundle loader's failures.
#include "host/HostKit.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace Steinberg;
using namespace mfk::host;

TEST(ProcessBlock, prepareWiresEveryListAndBothSampleSizes)
{
    ProcessBlock block(64);
    block.outEvents.noteOn(0, 0, 60, 1.f);
    block.outParams.add(7, 0, 0.5);
    block.outputBus.silenceFlags = 3;
    block.inEvents.noteOn(3, 1, 61, 0.5f);

    Vst::ProcessData& d = block.prepare(32);
    EXPECT_EQ(d.numSamples, 32);
    EXPECT_EQ(d.symbolicSampleSize, Vst::kSample32);
    EXPECT_EQ(d.inputEvents, &block.inEvents);
    EXPECT_EQ(d.outputEvents, &block.outEvents);
    EXPECT_EQ(d.inputParameterChanges, &block.inParams);
    EXPECT_EQ(d.outputParameterChanges, &block.outParams);
    ASSERT_EQ(d.numInputs, 1);
    ASSERT_EQ(d.numOutputs, 1);
    EXPECT_EQ(d.inputs[0].numChannels, 2);
    EXPECT_EQ(d.inputs[0].channelBuffers32[1], block.in(1));
    EXPECT_EQ(d.outputs[0].channelBuffers32[0], block.out(0));
    // Outputs start empty, inputs are left as filled.
    EXPECT_EQ(block.outEvents.getEventCount(), 0);
    EXPECT_EQ(block.outParams.getParameterCount(), 0);
    EXPECT_EQ(d.outputs[0].silenceFlags, 0u);
    EXPECT_EQ(block.inEvents.getEventCount(), 1);

    Vst::ProcessData& d64 = block.prepare(16, Vst::kSample64);
    EXPECT_EQ(d64.symbolicSampleSize, Vst::kSample64);
    EXPECT_EQ(d64.inputs[0].channelBuffers64[0], block.in64(0));
    EXPECT_EQ(d64.outputs[0].channelBuffers64[1], block.out64(1));
    EXPECT_EQ(block.prepare(1000).numSamples, 64);
}

// A processor reporting into the output lists must not make the host side allocate, or the
// real-time tests would blame the processor.
TEST(ProcessBlock, refillingOutputListsAfterPrepareDoesNotAllocate)
{
    ProcessBlock block;
    block.prepare(512);
    mfk::test::RealtimeScope scope;
    for (int round = 0; round < 3; ++round)
    {
        block.prepare(512);
        for (Vst::ParamID id = 130; id < 139; ++id)
        {
            int32 index = -1;
            Vst::IParamValueQueue* q = block.outParams.addParameterData(id, index);
            ASSERT_NE(q, nullptr);
            q->addPoint(0, 0.25, index);
        }
        Vst::Event e{};
        e.type = Vst::Event::kLegacyMIDICCOutEvent;
        for (int i = 0; i < 1000; ++i)
            block.outEvents.addEvent(e);
    }
    EXPECT_TRUE(scope.counts().clean());
    EXPECT_EQ(block.outParams.getParameterCount(), 9);
    EXPECT_EQ(block.outEvents.getEventCount(), 1000);
}

TEST(ParameterChanges, refuseSwitchesAndLookups)
{
    ParameterChanges changes;
    changes.add(5, 0, 0.1);
    changes.add(5, 8, 0.2);
    changes.add(9, 4, 0.9);
    ASSERT_EQ(changes.getParameterCount(), 2);
    ASSERT_NE(changes.find(5), nullptr);
    EXPECT_EQ(changes.find(5)->getPointCount(), 2);
    EXPECT_EQ(changes.find(6), nullptr);
    EXPECT_EQ(changes.getParameterData(2), nullptr);
    EXPECT_EQ(changes.getParameterData(-1), nullptr);

    int32 sampleOffset = 0;
    Vst::ParamValue value = 0;
    EXPECT_EQ(changes.find(5)->getPoint(2, sampleOffset, value), kResultFalse);
    ASSERT_EQ(changes.find(5)->getPoint(1, sampleOffset, value), kResultOk);
    EXPECT_EQ(sampleOffset, 8);
    EXPECT_EQ(value, 0.2);

    int32 index = -1;
    changes.refuseAdd = true;
    EXPECT_EQ(changes.addParameterData(77, index), nullptr);
    Vst::IParamValueQueue* existing = changes.addParameterData(9, index);
    EXPECT_EQ(existing, changes.find(9));
    EXPECT_EQ(index, 1);

    changes.refuseAdd = false;
    changes.refusePoints = true;
    Vst::IParamValueQueue* q = changes.addParameterData(77, index);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->addPoint(0, 0.5, index), kResultFalse);
    EXPECT_EQ(q->getPointCount(), 0);

    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_EQ(changes.find(5), nullptr);
}

TEST(EventList, capacityAndOutOfRangeIndex)
{
    EventList list;
    list.capacity = 2;
    EXPECT_EQ(list.noteOn(0, 0, 60, 1.f), kResultOk);
    EXPECT_EQ(list.noteOff(10, 0, 60, 0.f), kResultOk);
    EXPECT_EQ(list.polyPressure(11, 0, 60, 0.5f), kResultFalse);
    EXPECT_EQ(list.getEventCount(), 2);

    Vst::Event e{};
    EXPECT_EQ(list.getEvent(2, e), kInvalidArgument);
    EXPECT_EQ(list.getEvent(-1, e), kInvalidArgument);
    ASSERT_EQ(list.getEvent(1, e), kResultOk);
    EXPECT_EQ(e.type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(e.sampleOffset, 10);
    EXPECT_EQ(e.noteOff.pitch, 60);
}

TEST(FailingStream, failsOrShortensTheTransferThatPassesTheLimit)
{
    char buf[8] = {};
    int32 n = -1;

    FailingStream failing(std::vector<char>{1, 2, 3, 4, 5, 6}, 4);
    EXPECT_EQ(failing.read(buf, 3, &n), kResultOk);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(failing.read(buf, 3, &n), kResultFalse);
    EXPECT_EQ(n, 0);

    FailingStream shortening(std::vector<char>{1, 2, 3, 4, 5, 6}, 4, FailingStream::Mode::Short);
    EXPECT_EQ(shortening.read(buf, 3, &n), kResultOk);
    EXPECT_EQ(shortening.read(buf, 3, &n), kResultOk);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(buf[0], 4);

    FailingStream writes(5);
    EXPECT_EQ(writes.write(buf, 4, &n), kResultOk);
    EXPECT_EQ(writes.write(buf, 4, &n), kResultFalse);
    EXPECT_EQ(writes.content.size(), 4u);
}

namespace
{
struct CountingTimer : public Linux::ITimerHandler
{
    RunLoop* loop = nullptr;
    int calls = 0;
    bool unregisterOnFire = false;
    void PLUGIN_API onTimer() override
    {
        ++calls;
        if (unregisterOnFire)
            loop->unregisterTimer(this);
    }
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};
} // namespace

TEST(RunLoop, advanceFiresPerElapsedPeriodAndSurvivesUnregisterInCallback)
{
    RunLoop loop;
    CountingTimer fast, once;
    fast.loop = once.loop = &loop;
    once.unregisterOnFire = true;
    loop.registerTimer(&fast, 10);
    loop.registerTimer(&once, 10);

    loop.advance(25);
    EXPECT_EQ(fast.calls, 2);
    EXPECT_EQ(once.calls, 1);
    EXPECT_EQ(loop.timerCount(), 1u);
    loop.advance(5);
    EXPECT_EQ(fast.calls, 3);
    loop.fireTimers();
    EXPECT_EQ(fast.calls, 4);

    PlugFrame frame(&loop);
    void* obj = nullptr;
    ASSERT_EQ(frame.queryInterface(Linux::IRunLoop::iid.toTUID(), &obj), kResultOk);
    EXPECT_EQ(obj, static_cast<Linux::IRunLoop*>(&loop));
    static_cast<Linux::IRunLoop*>(obj)->release();
    PlugFrame bare;
    EXPECT_EQ(bare.queryInterface(Linux::IRunLoop::iid.toTUID(), &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(Module, loadFailureNamesTheLibraryAndTheReason)
{
    std::string error;
    EXPECT_EQ(Module::load("/nonexistent/x.vst3", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/x.vst3/Contents/x86_64-linux/x.so"), std::string::npos)
        << error;

    // A file that is not a shared library.
    char dir[] = "/tmp/hostkitXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string bundle = std::string(dir) + "/junk.vst3/";
    const std::string libDir = bundle + "Contents/x86_64-linux";
    ASSERT_EQ(std::system(("mkdir -p " + libDir).c_str()), 0);
    std::ofstream(libDir + "/junk.so") << "not a library";
    EXPECT_EQ(Module::load(bundle, &error), nullptr);
    EXPECT_NE(error.find("cannot open " + libDir + "/junk.so"), std::string::npos) << error;
    EXPECT_EQ(std::system(("rm -rf " + std::string(dir)).c_str()), 0);
}
