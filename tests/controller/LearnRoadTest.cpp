// Learn of the morph controller, from the controller's button to the processor's input and back:
// what is learned, what is not, cancelling, and the answers the controller gets.
#include "BarvoxPair.h"

#include "framework/core/ProcessorState.h"
#include "processor/ProcessorHarness.h"
#include "product/BarvoxController.h"
#include "product/BarvoxSettings.h"
#include "product/MorphLearn.h"

#include <gtest/gtest.h>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace vxm::barvox;

struct Pair : BarvoxPair
{
    std::pair<int32, int32> morphSetting() const
    {
        return {controller.controller->getSetting(kSettingMorphCc),
                controller.controller->getSetting(kSettingMorphChannel)};
    }
};

TEST(LearnRoad, the_next_controller_that_is_no_drawbar_becomes_the_morph_controller_and_morphs)
{
    Pair pair;
    ASSERT_EQ(pair.c().startLearn(), kResultOk);
    EXPECT_TRUE(pair.c().isLearning());
    pair.processor.block.inEvents.noteOn(0, 2, 60, 1.f);
    pair.controllerIn(1, 25, 0, 90);   // a drawbar: caught, not learned
    pair.controllerIn(2, 123, 2, 0);   // all notes off: a mode message, passed on
    pair.controllerIn(3, 129, 2, 64);  // pitch bend: no controller
    pair.controllerIn(20, 11, 2, 0);   // learned, and morphs at once
    pair.controllerIn(30, 11, 2, 127); // morphs
    pair.controllerIn(40, 1, 0, 64);   // the wheel is an ordinary controller now
    pair.processor.run();
    std::vector<OutEvent> expected = {
        {0, kNoteOn, 2, 60, 127}, cc(2, 2, 123, 0), cc(3, 2, kPitchBend, 64, 64)};
    for (int number = 22; number <= 30; ++number)
        expected.push_back(cc(20, 0, number, number <= 24 ? 127 : 0));
    for (int number = 25; number <= 30; ++number)
        expected.push_back(cc(30, 0, number, 127));
    expected.push_back(cc(40, 0, 1, 64));
    EXPECT_EQ(pair.processor.outputs(), expected);
    // What was caught before the learn stays: only the controller that morphs is another.
    EXPECT_EQ(pair.processor.block.outParams.getParameterCount(), 1);
    EXPECT_EQ(pointsOf(pair.processor.block.outParams, kParamIn + 3),
              (std::vector<std::pair<int32, double>>{{0, 7.0 / 9}}));

    EXPECT_TRUE(pair.c().isLearning()) << "the controller does not see the input";
    EXPECT_EQ(pair.morphSetting(), std::make_pair(1, 1));
    pair.c().pollLearn();
    EXPECT_FALSE(pair.c().isLearning());
    EXPECT_EQ(pair.morphSetting(), std::make_pair(11, 3));
    EXPECT_EQ(pair.controller.handler.dirtyTrue, 1u) << "the project changed";

    // The processor's state holds it, so a reopened project morphs with it.
    MemoryStream state;
    ASSERT_EQ(pair.processor.component->getState(&state), kResultOk);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    Rig<BarvoxController> reopened;
    ASSERT_EQ(reopened.initialize(), kResultOk);
    ASSERT_EQ(reopened.controller->setComponentState(&state), kResultOk);
    EXPECT_EQ(reopened.controller->getSetting(kSettingMorphCc), 11);
    EXPECT_EQ(reopened.controller->getSetting(kSettingMorphChannel), 3);
}

TEST(LearnRoad, what_may_be_learned)
{
    const struct
    {
        const char* name;
        uint32 number, channel;
        bool learned;
    } cases[] = {
        {"a drawbar controller", 22, 0, false},
        {"the last drawbar controller", 30, 0, false},
        {"a drawbar's number on channel 2", 22, 1, true},
        {"just beside the drawbars", 31, 0, true},
        {"the present morph controller", 1, 0, true},
        {"controller 0", 0, 15, true},
        {"controller 119", 119, 4, true},
        {"all sound off", 120, 4, false},
        {"poly mode on", 127, 0, false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Pair pair;
        ASSERT_EQ(pair.c().startLearn(), kResultOk);
        pair.controllerIn(0, k.number, k.channel, 5);
        pair.processor.run();
        pair.c().pollLearn();
        EXPECT_EQ(pair.c().isLearning(), !k.learned);
        const auto expected = k.learned ? std::make_pair(static_cast<int32>(k.number),
                                                         static_cast<int32>(k.channel + 1))
                                        : std::make_pair(1, 1);
        EXPECT_EQ(pair.morphSetting(), expected);
    }
}

TEST(LearnRoad, cancelling_before_a_controller_arrives_learns_nothing)
{
    Pair pair;
    ASSERT_EQ(pair.c().startLearn(), kResultOk);
    pair.c().cancelLearn();
    EXPECT_FALSE(pair.c().isLearning());
    pair.controllerIn(7, 11, 2, 50);
    pair.processor.run();
    EXPECT_EQ(pair.processor.outputs(), (std::vector<OutEvent>{cc(7, 2, 11, 50)}));
    pair.c().pollLearn();
    EXPECT_EQ(pair.morphSetting(), std::make_pair(1, 1));
    EXPECT_EQ(pair.controller.handler.dirtyTrue, 0u);
}

// The processor may learn before the cancel reaches it: the controller then still learns what
// the processor plays, and a new Learn first brings an earlier result nobody asked for.
TEST(LearnRoad, a_controller_learned_before_a_cancel_or_a_new_learn_is_still_reported)
{
    Pair pair;
    ASSERT_EQ(pair.c().startLearn(), kResultOk);
    pair.controllerIn(0, 11, 2, 50);
    pair.processor.run();
    pair.c().cancelLearn();
    EXPECT_EQ(pair.morphSetting(), std::make_pair(11, 3));
    EXPECT_FALSE(pair.c().isLearning());

    ASSERT_EQ(pair.c().startLearn(), kResultOk);
    pair.controllerIn(0, 4, 5, 50);
    pair.processor.run();
    ASSERT_EQ(pair.c().startLearn(), kResultOk);
    EXPECT_EQ(pair.morphSetting(), std::make_pair(4, 6));
    EXPECT_TRUE(pair.c().isLearning()) << "the new Learn is armed";
    pair.controllerIn(0, 64, 0, 127);
    pair.processor.run();
    pair.c().pollLearn();
    EXPECT_EQ(pair.morphSetting(), std::make_pair(64, 1));
}

TEST(LearnRoad, learn_does_not_start_without_a_processor_and_bad_answers_are_ignored)
{
    Rig<BarvoxController> alone;
    ASSERT_EQ(alone.initialize(), kResultOk);
    EXPECT_NE(alone.controller->startLearn(), kResultOk);
    EXPECT_FALSE(alone.controller->isLearning());

    const struct
    {
        const char* name;
        int64 cc, channel;
        bool withChannel;
    } answers[] = {
        {"controller 128", 128, 1, true}, {"controller -1", -1, 1, true},
        {"channel 0", 11, 0, true},       {"channel 17", 11, 17, true},
        {"no channel", 11, 1, false},
    };
    for (const auto& a : answers)
    {
        SCOPED_TRACE(a.name);
        IPtr<IMessage> message = owned(new HostMessage);
        message->setMessageID(kLearnedMessageId);
        message->getAttributes()->setInt(kLearnedCcAttr, a.cc);
        if (a.withChannel)
            message->getAttributes()->setInt(kLearnedChannelAttr, a.channel);
        EXPECT_NE(alone.controller->notify(message), kResultOk);
        EXPECT_EQ(alone.controller->getSetting(kSettingMorphCc), 1);
        EXPECT_EQ(alone.controller->getSetting(kSettingMorphChannel), 1);
    }
    EXPECT_EQ(alone.handler.dirtyTrue, 0u);
}

} // namespace
} // namespace mfk::test
