// Small helpers for the messages between a processor and its controller beyond the parameters.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstring>

namespace mfk
{

// True for a message of this id that carries an attribute list.
inline bool isMessage(Steinberg::Vst::IMessage* message, const char* id)
{
    const char* got = message ? message->getMessageID() : nullptr;
    return got && std::strcmp(got, id) == 0 && message->getAttributes();
}

// The allocated message with this id, ready for its attributes; null when the host gave none or
// one without an attribute list.
inline Steinberg::Vst::IMessage* startMessage(Steinberg::Vst::IMessage* allocated, const char* id)
{
    if (!allocated || !allocated->getAttributes())
        return nullptr;
    allocated->setMessageID(id);
    return allocated;
}

} // namespace mfk
