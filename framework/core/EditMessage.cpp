#include "framework/core/EditMessage.h"

#include <cstring>

namespace mfk
{

using namespace Steinberg;

bool readParamEdit(Vst::IMessage* message, ParamEdit& edit)
{
    const char* id = message ? message->getMessageID() : nullptr;
    if (!id || std::strcmp(id, kParamEditMessageId) != 0)
        return false;
    Vst::IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return false;
    int64 paramId = -1;
    double value = -1.0;
    if (attributes->getInt(kParamEditIdAttr, paramId) != kResultOk ||
        attributes->getFloat(kParamEditValueAttr, value) != kResultOk)
        return false;
    if (paramId < 0 || paramId > 0xFFFFFFFFll || !(value >= 0.0 && value <= 1.0))
        return false;
    edit = {static_cast<uint32_t>(paramId), value};
    return true;
}

} // namespace mfk
