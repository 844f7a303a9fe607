// The message by which the controller hands the processor an edit of a parameter that the host
// is not offered for automation: some hosts drop performEdit for those, so the host's road
// alone would leave the processor and the saved project without the edit.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdint>

namespace mfk
{

constexpr const char* kParamEditMessageId = "mfk.param.edit";
constexpr const char* kParamEditIdAttr = "id";       // integer: the parameter id
constexpr const char* kParamEditValueAttr = "value"; // float: the normalized value

// Makes a message that edit; false when it has no attribute list to carry it.
inline bool writeParamEdit(Steinberg::Vst::IMessage& message, uint32_t id, double normalized)
{
    message.setMessageID(kParamEditMessageId);
    Steinberg::Vst::IAttributeList* attributes = message.getAttributes();
    if (!attributes)
        return false;
    attributes->setInt(kParamEditIdAttr, static_cast<Steinberg::int64>(id));
    attributes->setFloat(kParamEditValueAttr, normalized);
    return true;
}

struct ParamEdit
{
    uint32_t id;
    double value;
};

// Reads a parameter edit message; false for another message or a malformed one (missing
// attributes, an id outside 32 bits, a value outside 0..1 or NaN).
bool readParamEdit(Steinberg::Vst::IMessage* message, ParamEdit& edit);

} // namespace mfk
