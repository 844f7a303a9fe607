#include "product/OrganStatus.h"

#include "framework/core/Messages.h"

namespace vxm::barvox
{

using namespace Steinberg;

namespace
{
constexpr const char* kPositionsAttr = "positions";
constexpr const char* kMorphAttr = "morph";

} // namespace

OrganStatus OrganStatusWord::read() const noexcept
{
    const uint64_t w = word.load(std::memory_order_relaxed);
    OrganStatus s;
    for (size_t i = 0; i < s.positions.size(); ++i)
    {
        const auto p = static_cast<int8_t>(w >> (4 * i) & 0xF);
        s.positions[i] = p <= 8 ? p : -1;
    }
    s.morph = (w >> 43 & 1) ? static_cast<int32_t>(w >> 36 & 0x7F) : -1;
    return s;
}

bool isOrganQuery(Vst::IMessage* message)
{
    return mfk::isMessage(message, kOrganQueryMessageId);
}

Vst::IMessage* makeOrganQuery(Vst::IMessage* allocated)
{
    return mfk::startMessage(allocated, kOrganQueryMessageId);
}

Vst::IMessage* makeOrganStatusMessage(Vst::IMessage* allocated, const OrganStatus& status)
{
    if (!mfk::startMessage(allocated, kOrganStatusMessageId))
        return nullptr;
    uint8_t bytes[9];
    for (size_t i = 0; i < status.positions.size(); ++i)
        bytes[i] = status.positions[i] < 0 ? 0xFF : static_cast<uint8_t>(status.positions[i]);
    allocated->getAttributes()->setBinary(kPositionsAttr, bytes, sizeof bytes);
    allocated->getAttributes()->setInt(kMorphAttr, status.morph);
    return allocated;
}

bool readOrganStatusMessage(Vst::IMessage* message, OrganStatus& status)
{
    if (!mfk::isMessage(message, kOrganStatusMessageId))
        return false;
    const void* data = nullptr;
    uint32 size = 0;
    int64 morph = -2;
    if (message->getAttributes()->getBinary(kPositionsAttr, data, size) != kResultOk || !data ||
        size != status.positions.size() ||
        message->getAttributes()->getInt(kMorphAttr, morph) != kResultOk || morph < -1 ||
        morph > 127)
        return false;
    OrganStatus out;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < out.positions.size(); ++i)
    {
        if (bytes[i] != 0xFF && bytes[i] > 8)
            return false;
        out.positions[i] = bytes[i] == 0xFF ? -1 : static_cast<int8_t>(bytes[i]);
    }
    out.morph = static_cast<int32_t>(morph);
    status = out;
    return true;
}

} // namespace vxm::barvox
