// A definition row of any kind and range for the core tests, with an id, name and access that
// do not matter to them.
#pragma once

#include "framework/core/ParamDef.h"

namespace mfk::test
{

inline ParamDef makeRow(ParamKind kind, double minValue, double maxValue, double step, double def)
{
    return {1,
            u"X",
            1,
            u"",
            0,
            kind,
            minValue,
            maxValue,
            step,
            def,
            ParamDispatch::Sampled,
            0,
            ParamAccess::Automatable};
}

} // namespace mfk::test
