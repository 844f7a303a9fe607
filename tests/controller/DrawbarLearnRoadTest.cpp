// Learn drawbars and what the organ has, from the controller to the processor and back: what is
// learned and reported when the controller asks, a cancel, a new start, answers that are refused,
// and the positions and morph value the controller is told.
#include "BarvoxPair.h"

#include "processor/ProcessorHarness.h"
#include "product/BarvoxController.h"
#include "product/BarvoxSettings.h"
#include "product/DrawbarLearn.h"
#include "product/OrganStatus.h"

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
    int32 inputCc(int j) { return c().getSetting(kSettingInputCc + static_cast<uint32>(j)); }
};

TEST(DrawbarLearnRoad, the_drawbars_pulled_in_turn_become_the_input_map_when_the_controller_asks)
{
    Pair pair;
    ASSERT_EQ(pair.c().startDrawbarLearn(), kResultOk);
    EXPECT_TRUE(pair.c().isLearningDrawbars());
    EXPECT_TRUE(pair.c().learnedDrawbars().listening);
    EXPECT_EQ(pair.c().learnedDrawbars().count, 0);
    pair.controllerIn(0, 12, 2, 100);
    pair.controllerIn(1, 13, 2, 100);
    pair.controllerIn(2, 12, 2, 20); // the 16' again: not learned twice
    pair.controllerIn(3, 14, 2, 90);
    pair.processor.run();
    EXPECT_EQ(pair.inputCc(0), kInputCcOrgans) << "the controller does not see the input";

    pair.c().pollDrawbarLearn();
    const LearnedDrawbars& learned = pair.c().learnedDrawbars();
    EXPECT_TRUE(learned.listening);
    EXPECT_EQ(learned.count, 3);
    EXPECT_EQ(learned.channel, 3);
    EXPECT_EQ(learned.ccs[2], 14);
    EXPECT_EQ(pair.inputCc(0), 12);
    EXPECT_EQ(pair.inputCc(1), 13);
    EXPECT_EQ(pair.inputCc(2), 14);
    EXPECT_EQ(pair.inputCc(3), kInputCcOrgans);
    EXPECT_EQ(pair.c().getSetting(kSettingInputChannel), 3);
    EXPECT_EQ(pair.controller.handler.dirtyTrue, 1u) << "the project changed";
    pair.c().pollDrawbarLearn();
    EXPECT_EQ(pair.controller.handler.dirtyTrue, 1u) << "no news, no change";

    for (uint32 cc = 15; cc <= 20; ++cc)
        pair.controllerIn(static_cast<int32>(cc), cc, 2, 64);
    pair.processor.run();
    pair.c().pollDrawbarLearn();
    EXPECT_FALSE(pair.c().isLearningDrawbars()) << "ends after the ninth";
    EXPECT_EQ(pair.c().learnedDrawbars().count, 9);
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(pair.inputCc(j), 12 + j) << j;

    // Caught there from now on, and held in the state a reopened project starts from.
    pair.controllerIn(0, 16, 2, 127);
    pair.processor.run();
    EXPECT_EQ(pointsOf(pair.processor.block.outParams, kParamIn + 4),
              (std::vector<std::pair<int32, double>>{{0, 1.0}}));
    MemoryStream state;
    ASSERT_EQ(pair.processor.component->getState(&state), kResultOk);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    Rig<BarvoxController> reopened;
    ASSERT_EQ(reopened.initialize(), kResultOk);
    ASSERT_EQ(reopened.controller->setComponentState(&state), kResultOk);
    for (int j = 0; j < 9; ++j)
        EXPECT_EQ(reopened.controller->getSetting(kSettingInputCc + static_cast<uint32>(j)),
                  12 + j);
    EXPECT_EQ(reopened.controller->getSetting(kSettingInputChannel), 3);
}

TEST(DrawbarLearnRoad, a_cancel_brings_what_was_learned_and_a_new_learn_starts_at_the_16)
{
    Pair pair;
    ASSERT_EQ(pair.c().startDrawbarLearn(), kResultOk);
    pair.controllerIn(0, 40, 0, 1);
    pair.controllerIn(1, 41, 0, 1);
    pair.processor.run();
    // Cancelled before the controller asked: the processor's answer to the cancel tells it.
    pair.c().cancelDrawbarLearn();
    EXPECT_FALSE(pair.c().isLearningDrawbars());
    EXPECT_EQ(pair.c().learnedDrawbars().count, 2);
    EXPECT_FALSE(pair.c().learnedDrawbars().listening);
    EXPECT_EQ(pair.inputCc(1), 41);
    pair.controllerIn(0, 42, 0, 1); // passes on now
    pair.processor.run();
    EXPECT_EQ(pair.processor.outputs(), (std::vector<OutEvent>{cc(0, 0, 42, 1)}));

    ASSERT_EQ(pair.c().startDrawbarLearn(), kResultOk);
    EXPECT_EQ(pair.c().learnedDrawbars().count, 0);
    pair.controllerIn(0, 50, 4, 1);
    pair.processor.run();
    pair.c().pollDrawbarLearn();
    EXPECT_EQ(pair.inputCc(0), 50);
    EXPECT_EQ(pair.inputCc(1), 41) << "the earlier one stays";
    EXPECT_EQ(pair.c().getSetting(kSettingInputChannel), 5);
}

TEST(DrawbarLearnRoad, no_processor_no_learn_and_answers_out_of_range_are_refused)
{
    Rig<BarvoxController> alone;
    ASSERT_EQ(alone.initialize(), kResultOk);
    EXPECT_NE(alone.controller->startDrawbarLearn(), kResultOk);
    EXPECT_FALSE(alone.controller->isLearningDrawbars());

    const struct
    {
        const char* name;
        int64 listening, count, channel;
        uint8 firstCc;
    } answers[] = {
        {"ten drawbars", 1, 10, 1, 12}, {"no channel for a learned drawbar", 1, 1, 0, 12},
        {"channel 17", 1, 1, 17, 12},   {"a channel mode controller", 0, 1, 1, 121},
        {"listening 2", 2, 1, 1, 12},
    };
    for (const auto& a : answers)
    {
        SCOPED_TRACE(a.name);
        LearnedDrawbars bad;
        bad.listening = true;
        IPtr<IMessage> message = owned(new HostMessage);
        ASSERT_NE(makeDrawbarsLearnedMessage(message, bad), nullptr);
        IAttributeList* attributes = message->getAttributes();
        attributes->setInt("listening", a.listening);
        attributes->setInt("count", a.count);
        attributes->setInt("channel", a.channel);
        uint8 ccs[9] = {a.firstCc};
        attributes->setBinary("ccs", ccs, sizeof ccs);
        EXPECT_NE(alone.controller->notify(message), kResultOk);
        EXPECT_EQ(alone.controller->getSetting(kSettingInputCc), kInputCcOrgans);
        EXPECT_EQ(alone.controller->getSetting(kSettingInputChannel), 0);
    }
    EXPECT_EQ(alone.handler.dirtyTrue, 0u);
}

TEST(OrganStatusRoad, the_controller_hears_the_positions_last_sent_and_the_morph_when_it_asks)
{
    Pair pair;
    const std::array<int8_t, 9> none = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    pair.c().askOrganStatus();
    EXPECT_EQ(pair.c().organStatus().positions, none) << "nothing sent since the activation";
    EXPECT_EQ(pair.c().organStatus().morph, -1);

    // The wheel halfway: A's 88 8000 000 into B's 88 8888 888.
    pair.controllerIn(0, 1, 0, 64);
    pair.processor.run();
    EXPECT_EQ(pair.c().organStatus().morph, -1) << "told only when it asks";
    pair.c().askOrganStatus();
    EXPECT_EQ(pair.c().organStatus().positions, (std::array<int8_t, 9>{8, 8, 8, 4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(pair.c().organStatus().morph, 64);

    // A drawbar edit goes out with the next morph message; the status follows the organ.
    pair.processor.block.inParams.add(kParamDrawbarA + 3, 0, 8 / 8.0);
    pair.controllerIn(1, 1, 0, 0);
    pair.processor.run();
    pair.c().askOrganStatus();
    EXPECT_EQ(pair.c().organStatus().positions, (std::array<int8_t, 9>{8, 8, 8, 8, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pair.c().organStatus().morph, 0);

    // A message the controller cannot read changes nothing.
    IPtr<IMessage> message = owned(new HostMessage);
    ASSERT_NE(makeOrganStatusMessage(message, OrganStatus{}), nullptr);
    message->getAttributes()->setInt("morph", 128);
    EXPECT_NE(pair.c().notify(message), kResultOk);
    EXPECT_EQ(pair.c().organStatus().morph, 0);
}

} // namespace
} // namespace mfk::test
