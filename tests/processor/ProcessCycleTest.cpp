// The processor base as a host drives it: buses, sample sizes, the process cycle and its
// fallbacks, audio pass-through and the output parameters.
#include "ProcessorHarness.h"
#include "TestProduct.h"
#include "product/BarvoxIds.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace mfk;
using namespace mfk::test;
using vxm::barvox::kParamDrawbarA;
using vxm::barvox::kParamIn;

namespace
{

using TestHarness = Harness<TestProduct>;

std::u16string busName(IComponent* c, MediaType type, BusDirection dir)
{
    BusInfo info{};
    if (c->getBusInfo(type, dir, 0, info) != kResultOk)
        return u"?";
    return std::u16string(reinterpret_cast<const char16_t*>(info.name));
}

void fill(float* p, int n, float v)
{
    for (int i = 0; i < n; ++i)
        p[i] = v + static_cast<float>(i);
}

} // namespace

TEST(ProcessCycle, initializeOffersTwoStereoBusesAndTwoMidiBuses)
{
    BarvoxHarness h(newBarvox());
    ASSERT_EQ(h.initResult, kResultOk);
    IComponent* c = h.component;
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kOutput), 1);
    EXPECT_EQ(busName(c, kAudio, kInput), u"Stereo In");
    EXPECT_EQ(busName(c, kAudio, kOutput), u"Stereo Out");
    EXPECT_EQ(busName(c, kEvent, kInput), u"MIDI In");
    EXPECT_EQ(busName(c, kEvent, kOutput), u"MIDI Out");
    BusInfo info{};
    c->getBusInfo(kEvent, kOutput, 0, info);
    EXPECT_EQ(info.channelCount, 16);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags & BusInfo::kDefaultActive, BusInfo::kDefaultActive);
    c->getBusInfo(kAudio, kInput, 0, info);
    EXPECT_EQ(info.channelCount, 2);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(h.processor->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);

    FUnknownPtr<IProcessContextRequirements> req(h.processor);
    ASSERT_TRUE(req);
    EXPECT_EQ(req->getProcessContextRequirements(), 0x4C0u);

    TUID cid;
    ASSERT_EQ(c->getControllerClassId(cid), kResultOk);
    EXPECT_EQ(FUID::fromTUID(cid), vxm::barvox::kControllerUid);

    EXPECT_NE(c->initialize(&h.host), kResultOk) << "a second initialize is the base's error";
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
}

TEST(ProcessCycle, sampleSizeLatencyTailAndProcessingAnswers)
{
    BarvoxHarness h(newBarvox());
    IAudioProcessor* p = h.processor;
    EXPECT_EQ(p->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(p->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(p->canProcessSampleSize(7), kResultFalse);
    ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
    EXPECT_EQ(p->setupProcessing(setup), kResultFalse);
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(p->setupProcessing(setup), kResultOk);
    EXPECT_EQ(p->getLatencySamples(), 0u);
    EXPECT_EQ(p->getTailSamples(), 0u);
    EXPECT_EQ(p->setProcessing(true), kNotImplemented);
}

TEST(ProcessCycle, onlyOneStereoInputAndOneStereoOutputAreAccepted)
{
    BarvoxHarness h(newBarvox());
    SpeakerArrangement stereo[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    SpeakerArrangement mono[1] = {SpeakerArr::kMono};
    const struct
    {
        const char* name;
        SpeakerArrangement* ins;
        int32 numIns;
        SpeakerArrangement* outs;
        int32 numOuts;
        tresult expected;
    } cases[] = {
        {"stereo to stereo", stereo, 1, stereo, 1, kResultTrue},
        {"mono input", mono, 1, stereo, 1, kResultFalse},
        {"mono output", stereo, 1, mono, 1, kResultFalse},
        {"two output buses", stereo, 1, stereo, 2, kResultFalse},
        {"no input bus", stereo, 0, stereo, 1, kResultFalse},
        {"null inputs", nullptr, 1, stereo, 1, kResultFalse},
        {"null outputs", stereo, 1, nullptr, 1, kResultFalse},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.processor->setBusArrangements(c.ins, c.numIns, c.outs, c.numOuts), c.expected);
        SpeakerArrangement arr = 0;
        h.processor->getBusArrangement(kInput, 0, arr);
        EXPECT_EQ(arr, SpeakerArr::kStereo);
    }
}

TEST(ProcessCycle, registrationStopsAtTheFirstRefusedRow)
{
    auto row = [](uint32 id, ParamDispatch dispatch, ParamAccess access = ParamAccess::Automatable,
                  double def = 0.5) {
        return ParamDef{id, u"P", 1,        u"", 0,     ParamKind::Continuous, 0, 1,
                        1,  def,  dispatch, 0,   access};
    };
    const auto S = ParamDispatch::Sampled;
    const auto Out = ParamAccess::Output;
    const struct
    {
        const char* name;
        std::vector<ParamDef> rows;
        bool triggers;
        uint64 inputs;
        uint64 outputs;
    } cases[] = {
        {"all valid", {row(1, S), row(2, ParamDispatch::PerBlock), row(3, S, Out)}, false, 2, 1},
        {"duplicate input", {row(1, S), row(1, S), row(2, S)}, false, 1, 0},
        {"output id already an input", {row(1, S), row(1, S, Out), row(2, S)}, false, 1, 0},
        {"duplicate output", {row(3, S, Out), row(3, S, Out)}, false, 0, 1},
        {"thru id", {row(1, S), row(0x20010, S), row(2, S)}, false, 1, 0},
        {"catch id output", {row(0x10000, S, Out)}, false, 0, 0},
        {"trigger refused", {row(1, S), row(4, ParamDispatch::Trigger)}, false, 1, 0},
        {"trigger accepted", {row(1, S), row(4, ParamDispatch::Trigger)}, true, 2, 0},
        {"dispatch above 3", {row(1, static_cast<ParamDispatch>(4)), row(2, S)}, false, 0, 0},
        {"invalid row", {row(1, S), row(2, S, ParamAccess::Automatable, 1.5)}, false, 1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        IPtr<TestProduct> p = owned(new TestProduct(c.rows.data(), c.rows.size(), c.triggers));
        EXPECT_EQ(p->registered, c.inputs + c.outputs == c.rows.size());
        EXPECT_EQ(p->inputParamCount, c.inputs);
        EXPECT_EQ(p->outputParamCount, c.outputs);
    }
}

TEST(ProcessCycle, listsHoldAtMost64InputsAnd32Outputs)
{
    std::vector<ParamDef> rows;
    for (uint32 i = 0; i < 70; ++i)
        rows.push_back({i + 1, u"P", 1, u"", 0, ParamKind::Continuous, 0, 1, 1, 0,
                        ParamDispatch::Sampled, 0, ParamAccess::Automatable});
    IPtr<TestProduct> inputs = owned(new TestProduct(rows.data(), rows.size()));
    EXPECT_EQ(inputs->inputParamCount, 64u);
    for (auto& r : rows)
        r.access = ParamAccess::Output;
    IPtr<TestProduct> outputs = owned(new TestProduct(rows.data(), rows.size()));
    EXPECT_EQ(outputs->outputParamCount, 32u);
    EXPECT_FALSE(outputs->registered);
}

TEST(ProcessCycle, sixtyFourBitBlockIsSilencedAndForwardsNoMidi)
{
    BarvoxHarness h(newBarvox());
    h.block.prepare(0, kSample64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            h.block.in64(ch)[i] = 0.5;
            h.block.out64(ch)[i] = 9.0;
        }
    h.block.inEvents.noteOn(0, 0, 60, 1.f);
    h.block.inParams.add(thru(1, 0), 0, 0.0);
    EXPECT_EQ(h.run(512, kSample64), kResultOk);
    EXPECT_TRUE(h.outputs().empty());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ(h.block.out64(ch)[i], 0.0);
    EXPECT_EQ(h.block.outputBus.silenceFlags, 3u);
    // The output parameters still reach the host: the nine empty indicators of setActive.
    EXPECT_EQ(h.block.outParams.getParameterCount(), 9);
}

TEST(ProcessCycle, blockWithoutSamplesAppliesParametersAndDropsEvents)
{
    BarvoxHarness h(newBarvox());
    h.run(); // the indicators of setActive
    h.block.inParams.add(kParamDrawbarA, 0, 0.0);
    h.block.inParams.add(thru(1, 0), 0, 0.0);
    h.block.inEvents.noteOn(0, 0, 60, 1.f);
    EXPECT_EQ(h.run(0), kResultOk);
    EXPECT_TRUE(h.outputs().empty());
    h.block.inParams.add(thru(1, 0), 4, 0.0);
    h.run();
    // The wheel of the sampleless block was dropped; the one after sees drawbar A 16' at 0.
    const std::vector<OutEvent> expected = {cc(4, 0, 22, 0), cc(4, 0, 23, 127), cc(4, 0, 24, 127),
                                            cc(4, 0, 25, 0), cc(4, 0, 26, 0),   cc(4, 0, 27, 0),
                                            cc(4, 0, 28, 0), cc(4, 0, 29, 0),   cc(4, 0, 30, 0)};
    EXPECT_EQ(h.outputs(), expected);
}

TEST(ProcessCycle, exceptionLeavesOnlyAudioAndOutputParametersUntilSetActive)
{
    TestHarness h(new TestProduct);
    TestProduct& p = *h.engine;
    h.run();
    fill(h.block.in(0), 512, 1.f);
    p.publishValue = 0.6;
    p.throwInEvents = true;
    h.block.inEvents.noteOn(0, 0, 60, 1.f);
    EXPECT_EQ(h.run(), kResultOk);
    EXPECT_EQ(h.block.out(0)[10], 11.f) << "audio passes in the failing block";
    EXPECT_EQ(h.block.outParams.getParameterCount(), 0) << "no flush in the failing block";

    p.throwInEvents = false;
    p.publishValue = -1;
    p.logging = true;
    h.block.inEvents.noteOn(0, 0, 60, 1.f);
    h.block.inParams.add(kSampledId, 0, 0.9);
    fill(h.block.in(0), 512, 2.f);
    EXPECT_EQ(h.run(), kResultOk);
    EXPECT_TRUE(h.outputs().empty());
    EXPECT_TRUE(p.log.empty()) << "no parameter or event reaches the product";
    EXPECT_EQ(h.block.out(0)[10], 12.f);
    EXPECT_EQ(pointsOf(h.block.outParams, kOutputId),
              (std::vector<std::pair<int32, double>>{{0, 0.6}}));

    ASSERT_EQ(h.component->setActive(true), kResultOk);
    h.block.inEvents.noteOn(3, 0, 60, 1.f);
    h.run();
    EXPECT_EQ(h.outputs(), (std::vector<OutEvent>{{3, kNoteOn, 0, 60, 127}}));
}

TEST(ProcessCycle, exceptionInTheProductsResetBecomesTheResultOfSetActive)
{
    const struct
    {
        int throwInReset;
        tresult expected;
    } cases[] = {{0, kResultOk}, {1, kOutOfMemory}, {2, kInternalError}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.throwInReset);
        TestHarness h(new TestProduct);
        h.engine->throwInReset = c.throwInReset;
        EXPECT_EQ(h.component->setActive(true), c.expected);
        h.engine->throwInReset = 0;
    }
}

TEST(ProcessCycle, nextBlockAfterSetStateDeliversEveryValueInListOrderBeforeEvents)
{
    TestHarness h(new TestProduct);
    TestProduct& p = *h.engine;
    MemoryStream stream;
    ASSERT_EQ(h.component->getState(&stream), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(h.component->setState(&stream), kResultOk);
    p.logging = true;
    h.block.inEvents.noteOn(0, 0, 60, 1.f);
    h.run();
    const std::vector<std::string> expected = {"apply 1 0.250000", "apply 2 0.500000",
                                               "apply 3 0.750000", "reset", "event 0"};
    EXPECT_EQ(p.log, expected);
    p.log.clear();
    h.run();
    EXPECT_TRUE(p.log.empty()) << "delivered once";
}

TEST(ProcessCycle, nextBlockAfterSetStateDeliversTheSettingsAfterTheParameters)
{
    TestHarness h(TestProduct::withSettings());
    TestProduct& p = *h.engine;
    ASSERT_EQ(h.sendEdit(kLevelSettingId, 1.0), kResultOk);
    h.run();
    MemoryStream stream;
    ASSERT_EQ(h.component->getState(&stream), kResultOk);
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(h.component->setState(&stream), kResultOk);
    p.logging = true;
    h.run();
    const std::vector<std::string> expected = {"apply 1 0.250000",
                                               "apply 2 0.500000",
                                               "apply 3 0.750000",
                                               "reset",
                                               "setting 60 4",
                                               "setting 61 0"};
    EXPECT_EQ(p.log, expected);
}

TEST(ProcessCycle, settingChangesResetTheProductsOutputs)
{
    TestHarness h(new TestProduct);
    TestProduct& p = *h.engine;
    p.logging = true;
    h.block.inParams.add(kSettingId, 5, 0.1);
    h.block.inParams.add(kSampledId, 2, 0.2);
    h.run();
    const std::vector<std::string> expected = {"apply 1 0.200000", "apply 3 0.100000", "reset"};
    EXPECT_EQ(p.log, expected);
}

// What a setting makes the product forget is the product's choice: no reset comes with it.
TEST(ProcessCycle, settingsEditedByMessageReachTheProductOnceAtTheNextBlock)
{
    TestHarness h(TestProduct::withSettings());
    TestProduct& p = *h.engine;
    ASSERT_TRUE(p.settingsRegistered);
    p.logging = true;
    EXPECT_EQ(h.sendEdit(kSwitchSettingId, 1.0), kResultOk);
    EXPECT_EQ(h.sendEdit(kLevelSettingId, 0.75), kResultOk);
    EXPECT_EQ(h.sendEdit(kLevelSettingId, 0.3), kResultOk); // the later edit wins: 0.3 x 4 -> 1
    EXPECT_EQ(h.sendEdit(99, 0.5), kInvalidArgument);
    EXPECT_TRUE(p.log.empty()) << "nothing reaches the product before a block";
    h.block.inEvents.noteOn(0, 0, 60, 1.f);
    h.run();
    const std::vector<std::string> expected = {"setting 60 1", "setting 61 1", "event 0"};
    EXPECT_EQ(p.log, expected);
    p.log.clear();
    h.run();
    EXPECT_TRUE(p.log.empty()) << "delivered once";
}

TEST(ProcessCycle, theProductHearsOfEachStartOfTheHostsTransportBeforeThatBlocksEvents)
{
    TestHarness h(new TestProduct);
    TestProduct& p = *h.engine;
    p.logging = true;
    const struct
    {
        bool context;
        bool playing;
        int32 samples;
        bool started;
    } blocks[] = {
        {true, false, 64, false}, {true, true, 64, true},   {true, true, 64, false},
        {true, false, 0, false},  {true, true, 0, true},    {true, false, 64, false},
        {false, false, 64, false}, {true, true, 64, true}, {false, true, 64, false},
        {true, true, 64, true},
    };
    for (size_t b = 0; b < std::size(blocks); ++b)
    {
        SCOPED_TRACE(b);
        p.log.clear();
        h.block.context.state = blocks[b].playing ? ProcessContext::kPlaying : 0;
        h.block.inEvents.noteOn(0, 0, 60, 1.f);
        ProcessData& data = h.block.prepare(blocks[b].samples);
        if (!blocks[b].context)
            data.processContext = nullptr;
        h.processor->process(data);
        h.block.inEvents.clear();
        std::vector<std::string> expected;
        if (blocks[b].started)
            expected.push_back("transport");
        if (blocks[b].samples > 0)
            expected.push_back("event 0");
        EXPECT_EQ(p.log, expected);
    }
}

TEST(ProcessCycle, settingRegistrationStopsAtTheFirstRefusedRow)
{
    const SettingDef good = {60, "Good", 0, 4, 2};
    const struct
    {
        const char* name;
        SettingDef second;
    } cases[] = {
        {"a parameter's id", {kSampledId, "Clash", 0, 1, 0}},
        {"an output parameter's id", {kOutputId, "Clash", 0, 1, 0}},
        {"a duplicate", {60, "Again", 0, 1, 0}},
        {"a default outside the range", {61, "Bad", 0, 1, 3}},
        {"an id among the hidden MIDI parameters", {0x20000, "Bad", 0, 1, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SettingDef rows[] = {good, c.second, {62, "After", 0, 1, 0}};
        TestHarness h(new TestProduct(nullptr, 0, true, rows, 3));
        EXPECT_FALSE(h.engine->settingsRegistered);
        EXPECT_EQ(h.sendEdit(60, 1.0), kResultOk) << "the rows before it stay";
        EXPECT_EQ(h.sendEdit(62, 1.0), kInvalidArgument) << "the rows after it are not there";
    }
    std::vector<SettingDef> many;
    for (uint32 id = 200; id < 233; ++id)
        many.push_back({id, "Many", 0, 1, 0});
    TestHarness full(new TestProduct(nullptr, 0, true, many.data(), many.size()));
    EXPECT_FALSE(full.engine->settingsRegistered);
    EXPECT_EQ(full.sendEdit(231, 1.0), kResultOk);
    EXPECT_EQ(full.sendEdit(232, 1.0), kInvalidArgument) << "32 settings at most";
}

struct AudioCase
{
    const char* name;
    int32 inChannels;
    bool sharedBuffer;     // output channel 0 is the input buffer
    bool missingOutBuffer; // output channel 1 has no buffer
    bool noInputBus;
    uint64 inSilence;
    float expect0; // sample 10 of output channel 0
    float expect1; // sample 10 of output channel 1
    uint64 expectSilence;
};

class PassAudio : public ::testing::TestWithParam<AudioCase>
{
};

TEST_P(PassAudio, outputsCopyTheInputOrAreZeroedAndFlagged)
{
    const AudioCase c = GetParam();
    BarvoxHarness h(newBarvox());
    ProcessData& data = h.block.prepare(512);
    fill(h.block.in(0), 512, 100.f);
    fill(h.block.in(1), 512, 200.f);
    fill(h.block.out(0), 512, -1.f);
    fill(h.block.out(1), 512, -1.f);
    float* outs[2] = {c.sharedBuffer ? h.block.in(0) : h.block.out(0),
                      c.missingOutBuffer ? nullptr : h.block.out(1)};
    h.block.outputBus.channelBuffers32 = outs;
    h.block.inputBus.numChannels = c.inChannels;
    h.block.inputBus.silenceFlags = c.inSilence;
    if (c.noInputBus)
        data.numInputs = 0;
    ASSERT_EQ(h.processor->process(data), kResultOk);
    EXPECT_EQ(outs[0][10], c.expect0);
    if (outs[1])
    {
        EXPECT_EQ(outs[1][10], c.expect1);
    }
    EXPECT_EQ(h.block.outputBus.silenceFlags, c.expectSilence);
}

INSTANTIATE_TEST_SUITE_P(
    ProcessCycle, PassAudio,
    ::testing::Values(AudioCase{"copy", 2, false, false, false, 0, 110.f, 210.f, 0},
                      AudioCase{"silence copied", 2, false, false, false, 2, 110.f, 210.f, 2},
                      AudioCase{"mono input", 1, false, false, false, 0, 110.f, 0.f, 2},
                      AudioCase{"shared buffer", 2, true, false, false, 1, 110.f, 210.f, 1},
                      AudioCase{"missing output buffer", 2, false, true, false, 0, 110.f, 0.f, 2},
                      AudioCase{"no input bus", 2, false, false, true, 0, 0.f, 0.f, 3}));

TEST(ProcessCycle, hostWithoutBuffersOrListsDoesNotCrashTheCycle)
{
    BarvoxHarness h(newBarvox());
    ProcessData bare{};
    bare.symbolicSampleSize = kSample32;
    bare.numSamples = 512;
    EXPECT_EQ(h.processor->process(bare), kResultOk);
    bare.numOutputs = 1;
    AudioBusBuffers noChannels{};
    noChannels.numChannels = 2;
    noChannels.silenceFlags = 7;
    bare.outputs = &noChannels;
    EXPECT_EQ(h.processor->process(bare), kResultOk);
    EXPECT_EQ(noChannels.silenceFlags, 0u);
    bare.numSamples = 0;
    EXPECT_EQ(h.processor->process(bare), kResultOk);
    bare.symbolicSampleSize = kSample64;
    EXPECT_EQ(h.processor->process(bare), kResultOk);
}

TEST(ProcessCycle, outputParameterChangedTwiceInABlockIsSentOnceWithTheLastValue)
{
    BarvoxHarness h(newBarvox());
    h.run();
    h.block.inParams.add(thru(26, 0), 1, 40 / 127.0);
    h.block.inParams.add(thru(26, 0), 9, 127 / 127.0);
    h.run();
    EXPECT_EQ(h.block.outParams.getParameterCount(), 1);
    EXPECT_EQ(pointsOf(h.block.outParams, kParamIn + 4),
              (std::vector<std::pair<int32, double>>{{0, 1.0}}));
    h.run();
    EXPECT_EQ(h.block.outParams.getParameterCount(), 0) << "sent once";
}

TEST(ProcessCycle, outputParametersTheHostRefusesAreSentAgainNextBlock)
{
    for (bool refuseQueues : {true, false})
    {
        SCOPED_TRACE(refuseQueues ? "no queue" : "no point");
        BarvoxHarness h(newBarvox());
        h.run();
        h.block.outParams.refuseAdd = refuseQueues;
        h.block.outParams.refusePoints = !refuseQueues;
        h.block.inParams.add(thru(22, 0), 0, 0.0);
        h.run();
        h.block.outParams.refuseAdd = false;
        h.block.outParams.refusePoints = false;
        h.block.inParams.add(thru(22, 0), 0, 1.0); // a newer value before the retry
        h.run();
        EXPECT_EQ(pointsOf(h.block.outParams, kParamIn),
                  (std::vector<std::pair<int32, double>>{{0, 1.0}}));
        h.run();
        EXPECT_EQ(h.block.outParams.getParameterCount(), 0);
    }
}

TEST(ProcessCycle, notifyHandsTheCcMapToTheQueuesAndOtherMessagesToTheBase)
{
    BarvoxHarness h(newBarvox());
    h.run();
    // Catch slot 0 on channel 0 mapped to the wheel: its changes now drive the crossfade.
    const uint8_t row[8] = {0x00, 0x00, 0x01, 0x00, 0, 0, 1, 0};
    EXPECT_EQ(h.sendCcMap(row, sizeof(row)), kResultOk);
    h.block.inParams.add(0x10000, 7, 0.0);
    h.run();
    ASSERT_EQ(h.outputs().size(), 9u);
    EXPECT_EQ(h.outputs()[0], cc(7, 0, 22, 127));

    IPtr<IMessage> other = owned(new HostMessage);
    other->setMessageID("mfk.cc.mapx");
    other->getAttributes()->setBinary("rows", row, sizeof(row));
    EXPECT_EQ(h.connection->notify(other), kResultFalse);
    EXPECT_EQ(h.connection->notify(nullptr), kInvalidArgument);
}
