// queryInterface for the faces' host-side objects that offer one interface beside FUnknown.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace mfk::format
{

template <class Interface, class Self>
Steinberg::tresult answerQuery(Self* self, const Steinberg::TUID iid, void** obj) noexcept
{
    if (!obj)
        return Steinberg::kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid))
    {
        *obj = static_cast<Interface*>(self);
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

} // namespace mfk::format
