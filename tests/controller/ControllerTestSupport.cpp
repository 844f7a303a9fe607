#include "ControllerTestSupport.h"

#include "framework/core/EditMessage.h"

namespace mfk::test
{

using namespace Steinberg;

IMPLEMENT_FUNKNOWN_METHODS(FakeProcessorPeer, Vst::IConnectionPoint, Vst::IConnectionPoint::iid)

FakeProcessorPeer::FakeProcessorPeer(){FUNKNOWN_CTOR}

tresult PLUGIN_API FakeProcessorPeer::connect(Vst::IConnectionPoint*)
{
    return kResultOk;
}

tresult PLUGIN_API FakeProcessorPeer::disconnect(Vst::IConnectionPoint*)
{
    return kResultOk;
}

tresult PLUGIN_API FakeProcessorPeer::notify(Vst::IMessage* message)
{
    if (!message)
        return kInvalidArgument;
    Received r;
    r.id = message->getMessageID() ? message->getMessageID() : "";
    const void* data = nullptr;
    uint32 size = 0;
    if (Vst::IAttributeList* attributes = message->getAttributes())
    {
        if (attributes->getBinary("rows", data, size) == kResultOk && data)
        {
            const auto* bytes = static_cast<const uint8_t*>(data);
            r.rows.assign(bytes, bytes + size);
        }
        attributes->getInt(kParamEditIdAttr, r.paramId);
        attributes->getFloat(kParamEditValueAttr, r.value);
    }
    messages.push_back(std::move(r));
    return kResultOk;
}

std::vector<uint8_t> ccMapRowBytes(uint32_t id, uint8_t channel, uint16_t controller)
{
    return {static_cast<uint8_t>(id),
            static_cast<uint8_t>(id >> 8),
            static_cast<uint8_t>(id >> 16),
            static_cast<uint8_t>(id >> 24),
            channel,
            0,
            static_cast<uint8_t>(controller),
            static_cast<uint8_t>(controller >> 8)};
}

std::u16string title(const Vst::String128 s)
{
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}

} // namespace mfk::test
