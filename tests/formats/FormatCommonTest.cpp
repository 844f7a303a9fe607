// The linked plug-in driven in-process: MIDI through the block driver takes a host's road and
// comes back at its frame, a period allocates and locks nothing, full lists refuse and count,
// and the pieces under it (the message pool, the fixed parameter lists, the run loop).
#include "formats/common/BlockDriver.h"
#include "formats/common/HostContext.h"
#include "formats/common/Instance.h"
#include "formats/common/RunLoop.h"
#include "support/RealtimeGuard.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace Steinberg;
using mfk::format::BlockDriver;
using mfk::format::Instance;
using mfk::test::RealtimeScope;

namespace
{

using Bytes = std::vector<uint8_t>;
using Timed = std::pair<int32, Bytes>;

constexpr int32 kPeriod = 256;

// A started instance with a driver over its processor and the controller's mapping.
struct Running
{
    Instance instance;
    std::unique_ptr<BlockDriver> driver;

    Running()
    {
        std::string error;
        EXPECT_TRUE(instance.open(Instance::kBoth, error)) << error;
        EXPECT_TRUE(instance.start(48000, kPeriod, error)) << error;
        driver = std::make_unique<BlockDriver>(instance.processor(), kPeriod, 48000);
        driver->setMidiMap(instance.askMidiMapping());
    }

    std::vector<Timed> period(const std::vector<Timed>& in)
    {
        driver->begin(kPeriod);
        for (const auto& [frame, bytes] : in)
            driver->addMidi(frame, bytes.data(), bytes.size());
        EXPECT_EQ(driver->process(), kResultOk);
        std::vector<Timed> out;
        driver->forEachMidiOut(
            [&](int32 frame, const uint8_t* b, size_t n) {
                out.push_back({frame, Bytes(b, b + n)});
            });
        return out;
    }
};

} // namespace

TEST(BlockDriver, midiTakesTheHostsRoadAndComesBackAtItsFrame)
{
    Running r;
    const std::vector<Timed> in = {
        {10, {0x90, 60, 100}},
        {20, {0xB0, 1, 0}},       // the wheel at 0: manual A (888 000 000) at first drawbar 22
        {30, {0xE1, 0x00, 0x40}}, // pitch bend, centre
        {40, {0xD2, 0x55}},       // channel pressure
        {50, {0xC0, 5}},          // a program change: hosts hand none on
        {60, {0xB3, 7, 80}},      // volume on channel 4
        {70, {0xB0, 22, 64}},     // the 16' drawbar's controller: caught, not passed
        {80, {0x80, 60, 0}},
        {90, {0x90, 61, 0}},       // a note-on of velocity 0 is a note-off
        {100, {0xF0, 0x7E, 0xF7}}, // system exclusive
    };
    const std::vector<Timed> expected = {
        {10, {0x90, 60, 100}}, {20, {0xB0, 22, 127}},    {20, {0xB0, 23, 127}},
        {20, {0xB0, 24, 127}}, {20, {0xB0, 25, 0}},      {20, {0xB0, 26, 0}},
        {20, {0xB0, 27, 0}},   {20, {0xB0, 28, 0}},      {20, {0xB0, 29, 0}},
        {20, {0xB0, 30, 0}},   {30, {0xE1, 0x00, 0x40}}, {40, {0xD2, 0x55}},
        {60, {0xB3, 7, 80}},   {80, {0x80, 60, 0}},      {90, {0x80, 61, 0}},
    };
    EXPECT_EQ(r.period(in), expected);

    // Value 64 lies in the range of position 5 (starts 1, 16, 32, 48, 64, ...): "In 16'" at 5
    // of -1..8. The other "In" drawbars report nothing caught (-1, normalized 0).
    std::vector<std::pair<Vst::ParamID, double>> outputs;
    r.driver->forEachOutputParam([&](Vst::ParamID id, double v) { outputs.push_back({id, v}); });
    ASSERT_FALSE(outputs.empty());
    bool sawIn16 = false;
    for (const auto& [id, value] : outputs)
        if (id == 130)
        {
            sawIn16 = true;
            EXPECT_DOUBLE_EQ(value, 6.0 / 9.0);
        }
    EXPECT_TRUE(sawIn16);

    // The wheel at 127 moves the six drawbars that differ to manual B's 8.
    const std::vector<Timed> toB = {{5, {0xB0, 25, 127}}, {5, {0xB0, 26, 127}},
                                    {5, {0xB0, 27, 127}}, {5, {0xB0, 28, 127}},
                                    {5, {0xB0, 29, 127}}, {5, {0xB0, 30, 127}}};
    EXPECT_EQ(r.period({{5, {0xB0, 1, 127}}}), toB);
}

TEST(BlockDriver, parameterChangesAndEditMessagesReachTheProcessor)
{
    Running r;
    // Manual A's 4' fully out by a parameter point, first drawbar CC 70 by the edit message (a
    // face without a controller sends it so); the next wheel message plays both.
    r.driver->begin(kPeriod);
    ASSERT_TRUE(r.driver->addParam(103, 0, 1.0));
    ASSERT_EQ(r.driver->process(), kResultOk);
    ASSERT_TRUE(r.instance.sendEdit(120, 70.0 / 127.0));
    const auto out = r.period({{3, {0xB0, 1, 0}}});
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[0], (Timed{3, {0xB0, 70, 127}}));
    EXPECT_EQ(out[3], (Timed{3, {0xB0, 73, 127}}));
    EXPECT_EQ(out[4], (Timed{3, {0xB0, 74, 0}}));
}

TEST(BlockDriver, aPeriodAllocatesAndLocksNothing)
{
    Running r;
    std::vector<Timed> typical; // the bench's typical load: 16 wheel swings and 8 notes
    for (int i = 0; i < 16; ++i)
        typical.push_back({i * 16, {0xB0, 1, static_cast<uint8_t>(i % 2 ? 127 : 0)}});
    for (int i = 0; i < 8; ++i)
    {
        typical.push_back({i * 32, {0x90, static_cast<uint8_t>(60 + i), 90}});
        typical.push_back({i * 32 + 20, {0x80, static_cast<uint8_t>(60 + i), 0}});
    }
    std::vector<Timed> full; // more of everything than the lists hold
    for (int i = 0; i < 5000; ++i)
    {
        full.push_back({i % kPeriod, {0x90, static_cast<uint8_t>(i % 128), 1}});
        full.push_back(
            {i % kPeriod, {static_cast<uint8_t>(0xB0 | i % 16), 7, static_cast<uint8_t>(i % 128)}});
    }
    r.period(typical); // the first period runs the processor's own first-block work
    for (const auto* load : {&typical, &full})
    {
        size_t written = 0;
        mfk::test::RealtimeCounts counts;
        {
            RealtimeScope scope;
            r.driver->begin(kPeriod);
            for (const auto& [frame, bytes] : *load)
                r.driver->addMidi(frame, bytes.data(), bytes.size());
            r.driver->addParam(104, 17, 0.5);
            r.driver->process();
            r.driver->forEachMidiOut([&](int32, const uint8_t*, size_t n) { written += n; });
            r.driver->forEachOutputParam([&](Vst::ParamID, double) {});
            r.instance.sendEdit(124, 0.5); // an edit message from the pool
            counts = scope.counts();
        }
        EXPECT_TRUE(counts.clean())
            << counts.allocations << " allocations, " << counts.deallocations << " frees, "
            << counts.locks << " locks, load of " << load->size();
        EXPECT_GT(written, 0u);
    }
    EXPECT_EQ(r.instance.hostContext().messages().overflows(), 0u);
}

TEST(BlockDriver, fullListsRefuseAndCount)
{
    Running r;
    r.driver->begin(kPeriod);
    const uint8_t note[] = {0x90, 60, 10};
    const uint8_t wheel[] = {0xB0, 1, 10};
    for (size_t i = 0; i < BlockDriver::kMaxEvents; ++i)
        ASSERT_TRUE(r.driver->addMidi(0, note, 3));
    for (size_t i = 0; i < BlockDriver::kMaxPoints; ++i)
        ASSERT_TRUE(r.driver->addMidi(1, wheel, 3));
    EXPECT_FALSE(r.driver->addMidi(2, note, 3));
    EXPECT_FALSE(r.driver->addMidi(2, wheel, 3));
    EXPECT_FALSE(r.driver->addParam(100, 2, 0.0));
    EXPECT_EQ(r.driver->dropped(), 3u);
    // Unmapped or unhanded messages are no loss of the lists.
    const uint8_t program[] = {0xC0, 1};
    EXPECT_FALSE(r.driver->addMidi(2, program, 2));
    EXPECT_EQ(r.driver->dropped(), 3u);
    EXPECT_EQ(r.driver->process(), kResultOk);
}

TEST(FixedParameterChanges, interleavedLanesKeepTheirPointsInOrder)
{
    mfk::format::FixedParameterChanges changes(4, 6);
    const std::pair<Vst::ParamID, int32> adds[] = {{7, 0},       {9, 1}, {7, 2},
                                                   {0x20010, 3}, {9, 4}, {7, 5}};
    for (const auto& [id, offset] : adds)
        ASSERT_TRUE(changes.add(id, offset, offset / 10.0));
    EXPECT_FALSE(changes.add(7, 6, 0.0)); // the points are used up
    ASSERT_EQ(changes.getParameterCount(), 3);
    const std::vector<std::pair<Vst::ParamID, std::vector<int32>>> lanes = {
        {7, {0, 2, 5}}, {9, {1, 4}}, {0x20010, {3}}};
    for (int32 q = 0; q < 3; ++q)
    {
        Vst::IParamValueQueue* queue = changes.getParameterData(q);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(queue->getParameterId(), lanes[q].first);
        ASSERT_EQ(queue->getPointCount(), static_cast<int32>(lanes[q].second.size()));
        // Backwards, so the read does not only go forwards.
        for (int32 p = queue->getPointCount() - 1; p >= 0; --p)
        {
            int32 offset = -1;
            Vst::ParamValue value = -1;
            ASSERT_EQ(queue->getPoint(p, offset, value), kResultOk);
            EXPECT_EQ(offset, lanes[q].second[static_cast<size_t>(p)]);
            EXPECT_DOUBLE_EQ(value, offset / 10.0);
        }
    }
    changes.clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    for (Vst::ParamID id : {1u, 2u, 3u, 4u})
        EXPECT_TRUE(changes.add(id, 0, 0.5));
    EXPECT_FALSE(changes.add(5, 0, 0.5)); // the queues are used up
    EXPECT_TRUE(changes.add(1, 1, 0.5));  // an existing queue still takes points
}

TEST(MessagePool, messagesCarryEveryKindAndComeBackEmpty)
{
    mfk::format::MessagePool pool(2);
    Vst::IMessage* m = pool.take();
    m->setMessageID("mfk.param.edit");
    Vst::IAttributeList* a = m->getAttributes();
    const Vst::TChar text[] = {'I', 'n', 0};
    const uint8_t blob[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(a->setInt("id", 120), kResultOk);
    EXPECT_EQ(a->setFloat("value", 0.25), kResultOk);
    EXPECT_EQ(a->setString("name", text), kResultOk);
    EXPECT_EQ(a->setBinary("rows", blob, sizeof blob), kResultOk);
    EXPECT_EQ(a->setInt("id", 121), kResultOk); // again: replaced

    int64 i = 0;
    double f = 0;
    Vst::TChar back[8] = {};
    const void* data = nullptr;
    uint32 size = 0;
    EXPECT_STREQ(m->getMessageID(), "mfk.param.edit");
    EXPECT_EQ(a->getInt("id", i), kResultOk);
    EXPECT_EQ(i, 121);
    EXPECT_EQ(a->getFloat("value", f), kResultOk);
    EXPECT_EQ(f, 0.25);
    EXPECT_EQ(a->getString("name", back, sizeof back), kResultOk);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(back)), u"In");
    EXPECT_EQ(a->getBinary("rows", data, size), kResultOk);
    EXPECT_EQ(Bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size),
              Bytes(blob, blob + sizeof blob));
    EXPECT_NE(a->getFloat("id", f), kResultOk); // an int is no float
    EXPECT_NE(a->getInt("missing", i), kResultOk);
    const auto* pooled = mfk::format::PooledMessage::from(m);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->attributeCount(), 4u);
    EXPECT_STREQ(pooled->attribute(3).name, "rows");

    // More than the message holds is refused, not cut.
    std::vector<uint8_t> big(mfk::format::PooledMessage::kDataBytes);
    EXPECT_NE(a->setBinary("big", big.data(), static_cast<uint32>(big.size())), kResultOk);
    EXPECT_NE(a->setInt(std::string(60, 'x').c_str(), 1), kResultOk);
    m->release();

    // Both pooled messages out: the third is made on the heap and counted.
    Vst::IMessage* first = pool.take();
    Vst::IMessage* second = pool.take();
    EXPECT_EQ(pool.overflows(), 0u);
    Vst::IMessage* third = pool.take();
    EXPECT_EQ(pool.overflows(), 1u);
    for (Vst::IMessage* taken : {first, second})
    {
        EXPECT_STREQ(taken->getMessageID(), "");
        EXPECT_NE(taken->getAttributes()->getInt("id", i), kResultOk);
    }
    first->release();
    second->release();
    third->release();
}

TEST(Instance, stateRoundTripsAndAForeignStateIsRefused)
{
    Instance a;
    std::string error;
    ASSERT_TRUE(a.open(Instance::kBoth, error)) << error;
    std::vector<uint8_t> defaults, changed;
    ASSERT_TRUE(a.processorState(defaults));
    ASSERT_TRUE(a.sendEdit(103, 1.0));
    ASSERT_TRUE(a.processorState(changed));
    EXPECT_NE(changed, defaults);

    Instance b;
    ASSERT_TRUE(b.open(Instance::kBoth, error)) << error;
    ASSERT_TRUE(b.setProcessorState(changed.data(), changed.size()));
    std::vector<uint8_t> back;
    ASSERT_TRUE(b.processorState(back));
    EXPECT_EQ(back, changed);
    EXPECT_DOUBLE_EQ(b.controller()->getParamNormalized(103), 1.0);

    const uint8_t foreign[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
    EXPECT_FALSE(b.setProcessorState(foreign, sizeof foreign));
    ASSERT_TRUE(b.processorState(back));
    EXPECT_EQ(back, changed);
}

TEST(RunLoop, runsDescriptorsAndTimersAndLetsThemUnregister)
{
    mfk::format::RunLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int reads = 0, ticks = 0;
    const int watch = loop.watch(fds[0],
                                 [&]
                                 {
                                     char c;
                                     EXPECT_EQ(::read(fds[0], &c, 1), 1);
                                     ++reads;
                                 });
    int timer = 0;
    timer = loop.every(5,
                       [&]
                       {
                           if (++ticks == 3)
                               loop.remove(timer);
                       });

    // Nothing due: runDue returns at once with nothing run.
    EXPECT_EQ(loop.runDue(), 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop.runDue(), 1);
    EXPECT_EQ(reads, 1);

    // A wait returns for the timer, well before its limit.
    for (int i = 0; i < 100 && ticks < 3; ++i)
        loop.wait(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop.timerCount(), 0u);
    loop.remove(watch);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop.wait(10), 0);
    EXPECT_EQ(reads, 1);
    ::close(fds[0]);
    ::close(fds[1]);
}
