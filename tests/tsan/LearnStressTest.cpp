// Learn of the morph controller under stress, for ThreadSanitizer: the host's main thread keeps
// arming, asking, cancelling, editing the settings and saving states while the audio thread
// processes blocks full of controller messages that may be learned.
#include "framework/core/EditMessage.h"
#include "framework/core/ProcessorState.h"
#include "host/HostKit.h"
#include "product/BarvoxProcessor.h"
#include "product/BarvoxSettings.h"
#include "product/MorphLearn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace vxm::barvox;

namespace
{

// The controller's end of the connection: keeps the learned controllers it is told of.
class LearnPeer : public Vst::IConnectionPoint
{
public:
    LearnPeer() { FUNKNOWN_CTOR }
    virtual ~LearnPeer(){FUNKNOWN_DTOR} tresult PLUGIN_API
        connect(Vst::IConnectionPoint*) SMTG_OVERRIDE
    {
        return kResultOk;
    }
    tresult PLUGIN_API disconnect(Vst::IConnectionPoint*) SMTG_OVERRIDE { return kResultOk; }
    tresult PLUGIN_API notify(Vst::IMessage* message) SMTG_OVERRIDE
    {
        LearnedController learned{};
        if (!readLearnedMessage(message, learned))
            return kResultFalse;
        reports.push_back(learned);
        return kResultOk;
    }
    std::vector<LearnedController> reports;
    DECLARE_FUNKNOWN_METHODS
};
IMPLEMENT_FUNKNOWN_METHODS(LearnPeer, Vst::IConnectionPoint, Vst::IConnectionPoint::iid)

// Each controller the audio thread sends has its own channel, so a torn hand-over shows.
constexpr int kChannelOf(int cc)
{
    return cc % 16;
}

void sendLearn(Vst::IConnectionPoint* to, int64 action)
{
    IPtr<Vst::IMessage> message = owned(new Vst::HostMessage);
    message->setMessageID(kLearnMessageId);
    message->getAttributes()->setInt(kLearnActionAttr, action);
    to->notify(message);
}

// The user sets the morph controller by hand while Learn runs.
void sendMorphCc(Vst::IConnectionPoint* to, int cc)
{
    IPtr<Vst::IMessage> message = owned(new Vst::HostMessage);
    mfk::writeParamEdit(*message, kSettingMorphCc, cc / 127.0);
    EXPECT_EQ(to->notify(message), kResultOk);
}

} // namespace

TEST(LearnStress, learnedControllersCrossWholeWhileBlocksLearnAndMorph)
{
    Vst::HostApplication host;
    IPtr<BarvoxProcessor> processor = owned(new BarvoxProcessor);
    LearnPeer peer;
    ASSERT_EQ(processor->initialize(&host), kResultOk);
    processor->connect(&peer);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(processor->setActive(true), kResultOk);

    constexpr int kBlocks = 20000;
    std::atomic<bool> done{false};
    std::atomic<int> blocksDone{0};
    std::thread audio(
        [&]
        {
            mfk::host::ProcessBlock block(64);
            for (int b = 0; b < kBlocks; ++b)
            {
                block.inParams.clear();
                for (int k = 0; k < 4; ++k)
                {
                    const int cc = 40 + (b * 4 + k) % 60;
                    block.inParams.add(mfk::thruParamId(static_cast<uint32>(cc),
                                                        static_cast<uint32>(kChannelOf(cc))),
                                       k * 16, (b % 128) / 127.0);
                }
                block.inParams.add(mfk::thruParamId(22, 0), 60, 0.5); // a drawbar: never learned
                processor->process(block.prepare(64));
                blocksDone.store(b + 1, std::memory_order_relaxed);
            }
            done.store(true, std::memory_order_release);
        });

    int step = 0;
    while (!done.load(std::memory_order_acquire))
    {
        if (step > blocksDone.load(std::memory_order_relaxed) + 2)
        {
            std::this_thread::yield();
            continue;
        }
        const int64 action =
            step % 5 == 4 ? kLearnCancel : (step % 5 == 0 ? kLearnStart : kLearnQuery);
        sendLearn(processor, action);
        if (step % 11 == 0)
            sendMorphCc(processor, 40 + step % 60);
        if (step % 13 == 0)
        {
            IPtr<mfk::host::FailingStream> s = owned(new mfk::host::FailingStream(INT64_MAX));
            EXPECT_EQ(processor->getState(s), kResultOk);
        }
        ++step;
    }
    audio.join();
    sendLearn(processor, kLearnCancel); // the last result, if any

    int torn = 0;
    for (const LearnedController& l : peer.reports)
        if (l.cc < 40 || l.cc >= 100 || l.channel != kChannelOf(l.cc) + 1)
            ++torn;
    EXPECT_EQ(torn, 0);
    EXPECT_GT(peer.reports.size(), 100u) << "the stress learned often";

    processor->setActive(false);
    processor->disconnect(&peer);
    processor->terminate();
}
