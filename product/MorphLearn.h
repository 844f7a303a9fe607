// Learn of the morph controller across the two classes: the controller arms it by message, the
// audio thread takes the next controller message it may learn, and the processor reports the
// result from the message thread when the controller asks (it never sends from the audio thread).
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <cstdint>

namespace vxm::barvox
{

// Controller -> processor: "action" kLearnStart, kLearnCancel or kLearnQuery. Processor ->
// controller, in answer to any of them once a controller is learned: "cc" 0..127 and "channel"
// 1..16, the two settings' plain values.
constexpr const char* kLearnMessageId = "vxm.barvox.learn";
constexpr const char* kLearnedMessageId = "vxm.barvox.learned";
constexpr const char* kLearnActionAttr = "action";
constexpr const char* kLearnedCcAttr = "cc";
constexpr const char* kLearnedChannelAttr = "channel";
constexpr int64_t kLearnCancel = 0;
constexpr int64_t kLearnStart = 1;
constexpr int64_t kLearnQuery = 2;

struct LearnedController
{
    int32_t cc;
    int32_t channel; // 1..16
};

// The processor's side: one atomic word holds the state and a learned controller, so each move
// is one exchange or compare-and-swap and nobody waits.
class MorphLearn
{
public:
    // Message thread. Each returns true, with the controller, when a learned one was not yet
    // reported: it must be sent before anything else happens.
    bool arm(LearnedController& unreported) noexcept
    {
        return settle(word.exchange(kArmed), unreported);
    }
    bool cancel(LearnedController& unreported) noexcept
    {
        return settle(word.exchange(kIdle), unreported);
    }
    bool takeLearned(LearnedController& learned) noexcept;

    // Audio thread.
    bool armed() const noexcept { return word.load(std::memory_order_relaxed) == kArmed; }
    // False when the learn was cancelled meanwhile: then nothing may be learned.
    bool finish(int32_t cc, int32_t channel) noexcept;

private:
    static constexpr uint32_t kIdle = 0;
    static constexpr uint32_t kArmed = 1;
    static constexpr uint32_t kLearned = 2; // | cc << 8 | channel << 16

    static bool settle(uint32_t old, LearnedController& out) noexcept;

    std::atomic<uint32_t> word{kIdle};
};

// Messages of the road; null when the host gives no message. A learn message of another id
// (Learn drawbars) has the same action.
Steinberg::Vst::IMessage* makeLearnMessage(Steinberg::Vst::IMessage* allocated, int64_t action,
                                           const char* id = kLearnMessageId);
Steinberg::Vst::IMessage* makeLearnedMessage(Steinberg::Vst::IMessage* allocated,
                                             const LearnedController& learned);
// The action of a learn message of this id, or -1 for another message.
int64_t learnActionOf(Steinberg::Vst::IMessage* message, const char* id = kLearnMessageId);
// True for a well-formed learned message.
bool readLearnedMessage(Steinberg::Vst::IMessage* message, LearnedController& learned);

} // namespace vxm::barvox
