#include "product/DrawbarLearn.h"

#include "framework/core/Messages.h"

#include <cstring>

namespace vxm::barvox
{

using namespace Steinberg;

namespace
{
constexpr int kDrawbars = 9;
constexpr const char* kListeningAttr = "listening";
constexpr const char* kCountAttr = "count";
constexpr const char* kChannelAttr = "channel";
constexpr const char* kCcsAttr = "ccs";

uint32_t countOf(uint32_t word)
{
    return word >> 1 & 0xF;
}

uint32_t channelOf(uint32_t word)
{
    return word >> 5 & 0x1F; // 1..16, 0 before the first
}

} // namespace

LearnedDrawbars DrawbarLearn::progress() const noexcept
{
    const uint32_t w = word.load(std::memory_order_acquire);
    LearnedDrawbars out;
    out.listening = (w & kListening) != 0;
    out.count = static_cast<int32_t>(countOf(w));
    out.channel = static_cast<int32_t>(channelOf(w));
    for (int i = 0; i < out.count; ++i)
        out.ccs[i] = ccs[i].load(std::memory_order_relaxed);
    return out;
}

DrawbarLearn::Outcome DrawbarLearn::take(int32_t cc, uint8_t channel, int& drawbar) noexcept
{
    uint32_t w = word.load(std::memory_order_acquire);
    if (!(w & kListening))
        return kIgnored;
    const uint32_t n = countOf(w);
    if (n > 0 && channelOf(w) != channel + 1u)
        return kIgnored;
    for (uint32_t k = 0; k < n; ++k)
        if (ccs[k].load(std::memory_order_relaxed) == cc)
            return kAgain;
    ccs[n].store(static_cast<uint8_t>(cc), std::memory_order_relaxed);
    const uint32_t next = (n + 1 < kDrawbars ? kListening : 0) | (n + 1) << 1 | (channel + 1u) << 5;
    if (!word.compare_exchange_strong(w, next, std::memory_order_acq_rel))
        return kIgnored; // cancelled meanwhile
    drawbar = static_cast<int>(n);
    return kTaken;
}

Vst::IMessage* makeDrawbarsLearnedMessage(Vst::IMessage* allocated, const LearnedDrawbars& learned)
{
    if (!mfk::startMessage(allocated, kDrawbarsLearnedMessageId))
        return nullptr;
    Vst::IAttributeList* a = allocated->getAttributes();
    a->setInt(kListeningAttr, learned.listening ? 1 : 0);
    a->setInt(kCountAttr, learned.count);
    a->setInt(kChannelAttr, learned.channel);
    a->setBinary(kCcsAttr, learned.ccs.data(), static_cast<uint32>(learned.ccs.size()));
    return allocated;
}

bool readDrawbarsLearnedMessage(Vst::IMessage* message, LearnedDrawbars& learned)
{
    if (!mfk::isMessage(message, kDrawbarsLearnedMessageId))
        return false;
    Vst::IAttributeList* a = message->getAttributes();
    int64 listening = -1, count = -1, channel = -1;
    const void* data = nullptr;
    uint32 size = 0;
    if (a->getInt(kListeningAttr, listening) != kResultOk ||
        a->getInt(kCountAttr, count) != kResultOk ||
        a->getInt(kChannelAttr, channel) != kResultOk ||
        a->getBinary(kCcsAttr, data, size) != kResultOk || !data || size != learned.ccs.size())
        return false;
    if (listening < 0 || listening > 1 || count < 0 || count > kDrawbars || channel < 0 ||
        channel > 16 || (count > 0 && channel == 0))
        return false;
    LearnedDrawbars out;
    out.listening = listening == 1;
    out.count = static_cast<int32_t>(count);
    out.channel = static_cast<int32_t>(channel);
    std::memcpy(out.ccs.data(), data, size);
    for (int i = 0; i < out.count; ++i)
        if (out.ccs[i] > 119)
            return false;
    learned = out;
    return true;
}

} // namespace vxm::barvox
