#include "product/MorphLearn.h"

#include "framework/core/Messages.h"

namespace vxm::barvox
{

using namespace Steinberg;

bool MorphLearn::takeLearned(LearnedController& learned) noexcept
{
    uint32_t old = word.load(std::memory_order_acquire);
    if ((old & 0xFF) != kLearned || !word.compare_exchange_strong(old, kIdle))
        return false;
    return settle(old, learned);
}

bool MorphLearn::finish(int32_t cc, int32_t channel) noexcept
{
    uint32_t expected = kArmed;
    const uint32_t learned = kLearned | static_cast<uint32_t>(cc & 0x7F) << 8 |
                             static_cast<uint32_t>(channel & 0x1F) << 16;
    return word.compare_exchange_strong(expected, learned, std::memory_order_acq_rel);
}

bool MorphLearn::settle(uint32_t old, LearnedController& out) noexcept
{
    if ((old & 0xFF) != kLearned)
        return false;
    out = {static_cast<int32_t>(old >> 8 & 0x7F), static_cast<int32_t>(old >> 16 & 0x1F)};
    return true;
}

Vst::IMessage* makeLearnMessage(Vst::IMessage* allocated, int64_t action, const char* id)
{
    if (!mfk::startMessage(allocated, id))
        return nullptr;
    allocated->getAttributes()->setInt(kLearnActionAttr, action);
    return allocated;
}

Vst::IMessage* makeLearnedMessage(Vst::IMessage* allocated, const LearnedController& learned)
{
    if (!mfk::startMessage(allocated, kLearnedMessageId))
        return nullptr;
    allocated->getAttributes()->setInt(kLearnedCcAttr, learned.cc);
    allocated->getAttributes()->setInt(kLearnedChannelAttr, learned.channel);
    return allocated;
}

int64_t learnActionOf(Vst::IMessage* message, const char* id)
{
    int64 action = -1;
    if (!mfk::isMessage(message, id) ||
        message->getAttributes()->getInt(kLearnActionAttr, action) != kResultOk)
        return -1;
    return action >= kLearnCancel && action <= kLearnQuery ? action : -1;
}

bool readLearnedMessage(Vst::IMessage* message, LearnedController& learned)
{
    int64 cc = -1;
    int64 channel = -1;
    if (!mfk::isMessage(message, kLearnedMessageId) ||
        message->getAttributes()->getInt(kLearnedCcAttr, cc) != kResultOk ||
        message->getAttributes()->getInt(kLearnedChannelAttr, channel) != kResultOk)
        return false;
    if (cc < 0 || cc > 127 || channel < 1 || channel > 16)
        return false;
    learned = {static_cast<int32_t>(cc), static_cast<int32_t>(channel)};
    return true;
}

} // namespace vxm::barvox
