// One timed parameter value of a block, as the event queues deliver it to the product.
#pragma once

#include "framework/core/ParamDef.h"

#include <cstdint>

namespace mfk
{

struct ParamChange
{
    int32_t sampleOffset;
    uint32_t id;
    double value; // normalized
    ParamDispatch dispatch;
    uint16_t sequence;
};

} // namespace mfk
