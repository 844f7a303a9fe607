// The hand-over of Learn between the message thread and the audio thread, step by step.
#include "product/MorphLearn.h"

#include <gtest/gtest.h>

using namespace vxm::barvox;

TEST(MorphLearn, aLearnedControllerIsReportedExactlyOnceWhicheverMessageComesFirst)
{
    for (int ask = 0; ask < 3; ++ask)
    {
        SCOPED_TRACE(ask);
        MorphLearn learn;
        LearnedController got{};
        EXPECT_FALSE(learn.arm(got));
        EXPECT_TRUE(learn.armed());
        ASSERT_TRUE(learn.finish(127, 16));
        EXPECT_FALSE(learn.armed()) << "one controller per Learn";
        EXPECT_FALSE(learn.finish(5, 1));
        const bool reported = ask == 0   ? learn.takeLearned(got)
                              : ask == 1 ? learn.cancel(got)
                                         : learn.arm(got);
        ASSERT_TRUE(reported);
        EXPECT_EQ(got.cc, 127);
        EXPECT_EQ(got.channel, 16);
        EXPECT_FALSE(learn.takeLearned(got));
        EXPECT_FALSE(learn.cancel(got));
    }
}

TEST(MorphLearn, nothingIsLearnedAfterACancelAndNothingIsReportedWithoutALearn)
{
    MorphLearn learn;
    LearnedController got{};
    EXPECT_FALSE(learn.finish(11, 3)) << "not armed";
    EXPECT_FALSE(learn.takeLearned(got));
    learn.arm(got);
    EXPECT_FALSE(learn.takeLearned(got)) << "armed, nothing learned yet";
    EXPECT_FALSE(learn.cancel(got));
    EXPECT_FALSE(learn.armed());
    EXPECT_FALSE(learn.finish(11, 3)) << "a block that saw it armed may not learn after a cancel";
    for (const LearnedController c : {LearnedController{0, 1}, LearnedController{64, 9}})
    {
        learn.arm(got);
        ASSERT_TRUE(learn.finish(c.cc, c.channel));
        ASSERT_TRUE(learn.takeLearned(got));
        EXPECT_EQ(got.cc, c.cc);
        EXPECT_EQ(got.channel, c.channel);
    }
}
