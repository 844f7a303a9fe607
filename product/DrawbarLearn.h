// "Learn drawbars" across the two classes: the controller arms it by message, the audio thread
// takes a hardware drawbar controller's drawbars in turn, 16' first, and the processor reports
// what it has taken whenever the controller asks (it never sends from the audio thread).
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vxm::barvox
{

// Controller -> processor: MorphLearn.h's learn message under this id (makeLearnMessage and
// learnActionOf with kDrawbarLearnMessageId), "action" kLearnStart, kLearnCancel or kLearnQuery.
// Processor -> controller, in answer to each: "listening" 0 or 1, "count" 0..9, "channel" 1..16
// (0 before the first), "ccs" the learned controllers, one byte each, 16' first.
constexpr const char* kDrawbarLearnMessageId = "vxm.barvox.learn-drawbars";
constexpr const char* kDrawbarsLearnedMessageId = "vxm.barvox.drawbars-learned";

struct LearnedDrawbars
{
    bool listening = false;
    int32_t count = 0;   // drawbars learned, 16' first
    int32_t channel = 0; // 1..16 once the first is learned
    std::array<uint8_t, 9> ccs{};
};

class DrawbarLearn
{
public:
    // Message thread. Starting forgets what an earlier learn took (the settings keep it).
    void arm() noexcept { word.store(kListening, std::memory_order_release); }
    void cancel() noexcept { word.fetch_and(~kListening, std::memory_order_acq_rel); }
    LearnedDrawbars progress() const noexcept;

    // Audio thread.
    bool listening() const noexcept
    {
        return (word.load(std::memory_order_relaxed) & kListening) != 0;
    }
    // A controller message while listening (channel 0-based): kTaken with the drawbar it was
    // learned for, kAgain for a drawbar already learned (moved on), kIgnored for one on another
    // channel than the first's or after a cancel.
    enum Outcome
    {
        kIgnored,
        kAgain,
        kTaken
    };
    Outcome take(int32_t cc, uint8_t channel, int& drawbar) noexcept;

private:
    // listening | count << 1 | channel << 5: one compare-and-swap takes a drawbar, so a cancel
    // in between leaves it untaken.
    static constexpr uint32_t kListening = 1;

    std::atomic<uint32_t> word{0};
    std::array<std::atomic<uint8_t>, 9> ccs{};
};

Steinberg::Vst::IMessage* makeDrawbarsLearnedMessage(Steinberg::Vst::IMessage* allocated,
                                                     const LearnedDrawbars& learned);
bool readDrawbarsLearnedMessage(Steinberg::Vst::IMessage* message, LearnedDrawbars& learned);

} // namespace vxm::barvox
