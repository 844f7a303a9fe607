// The one description of a plug-in parameter, shared by processor, controller and editor, and
// the value rules both sides apply to it.
#pragma once

#include "pluginterfaces/base/ftypes.h"

#include <cstddef>
#include <cstdint>

namespace mfk
{

enum class ParamKind : uint8_t
{
    Continuous = 0,
    Stepped = 1,
    Toggle = 2,
    CcNumber = 3,
};

enum class ParamDispatch : uint8_t
{
    Sampled = 0,
    PerBlock = 1,
    Setting = 2,
    Trigger = 3,
};

enum class ParamAccess : uint8_t
{
    Automatable = 0,
    Hidden = 1,
    Output = 2,
};

struct ParamDef
{
    uint32_t id;
    const char16_t* name; // UTF-16 on every system (the SDK's char16 is wchar_t on Windows)
    size_t nameLength;
    const char16_t* units;
    size_t unitsLength;
    ParamKind kind;
    double minValue;
    double maxValue;
    double step;
    double defaultValue;
    ParamDispatch dispatch;
    uint16_t catchSlot;
    ParamAccess access;
};

int32_t stepCount(const ParamDef& def) noexcept;
double normalizedFromPlain(const ParamDef& def, double plain) noexcept;
int32_t plainFromNormalized(const ParamDef& def, double normalized) noexcept;
bool isRowValid(const ParamDef& def) noexcept;

} // namespace mfk
