// What the organ has now: the positions the processor last sent and the morph controller's last
// value, published by the audio thread at the end of each block and handed to the controller
// when it asks (for the editor's display and for "Capture").
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace vxm::barvox
{

// Controller -> processor: kOrganQueryMessageId, no attributes. Processor -> controller:
// kOrganStatusMessageId with "positions" (nine bytes, 0..8, 0xFF for a drawbar not sent yet)
// and "morph" (0..127, -1 before the first morph message).
constexpr const char* kOrganQueryMessageId = "vxm.barvox.organ-query";
constexpr const char* kOrganStatusMessageId = "vxm.barvox.organ";

struct OrganStatus
{
    std::array<int8_t, 9> positions{-1, -1, -1, -1, -1, -1, -1, -1, -1}; // -1: none sent
    int32_t morph = -1;
};

// One word: nine four-bit positions (0xF none), the morph value, and whether there was one.
class OrganStatusWord
{
public:
    // Audio thread.
    void publish(uint64_t packedPositions, int32_t morph, bool morphed) noexcept
    {
        const uint64_t w = (packedPositions & 0xFFFFFFFFFull) |
                           static_cast<uint64_t>(morph & 0x7F) << 36 |
                           (morphed ? uint64_t{1} << 43 : 0);
        if (w != last)
            word.store(last = w, std::memory_order_relaxed);
    }
    // Message thread.
    OrganStatus read() const noexcept;

private:
    std::atomic<uint64_t> word{0xFFFFFFFFFull};
    uint64_t last = 0xFFFFFFFFFull; // the audio thread's own copy
};

bool isOrganQuery(Steinberg::Vst::IMessage* message);
Steinberg::Vst::IMessage* makeOrganQuery(Steinberg::Vst::IMessage* allocated);
Steinberg::Vst::IMessage* makeOrganStatusMessage(Steinberg::Vst::IMessage* allocated,
                                                 const OrganStatus& status);
bool readOrganStatusMessage(Steinberg::Vst::IMessage* message, OrganStatus& status);

} // namespace vxm::barvox
