// The text of the product's parameter values, one function for the editor and for hosts: the
// framework's plain-value text, with a dash for an "In" drawbar that has caught nothing.
#pragma once

#include "framework/core/ParamDef.h"

#include <optional>
#include <string>
#include <string_view>

namespace vxm::barvox
{

// UTF-8 text of a plain value of one of the product's rows.
std::string valueText(const mfk::ParamDef& def, double plain);
// The plain value a trimmed text names for the row, or nothing.
std::optional<double> valueFromText(const mfk::ParamDef& def, std::string_view text);

} // namespace vxm::barvox
