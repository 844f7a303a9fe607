// A parameter the host may change, as the processor base registers it.
#pragma once

#include "framework/core/ParamDef.h"

#include <cstdint>

namespace mfk
{

struct InputParam
{
    uint32_t id;
    ParamDispatch dispatch;
    double defaultNormalized;
};

} // namespace mfk
