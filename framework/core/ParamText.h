// A parameter row's value as a plain number, that number as text, and text a user typed read
// back as a plain value: what hosts show and accept in their own parameter fields.
#pragma once

#include "framework/core/ParamDef.h"

#include <optional>
#include <string>
#include <string_view>

namespace mfk
{

// The plain value of the row at a normalized value, as the editor reads it: clamped to 0..1 (NaN
// reads as 0), stepped rows on their steps, controller numbers whole, toggles 0 or 1.
double plainValue(const ParamDef& def, double normalized) noexcept;

// UTF-8 text of a plain value: whole numbers for stepped rows with whole steps (decimals as fine
// as the step otherwise); a controller number with its conventional name when it has one
// ("7 Volume (MSB)"); "Off" or "On" for a toggle; a continuous value to about a ten-thousandth
// of its range.
std::string plainValueText(const ParamDef& def, double plain);

// The plain value a text names for the row: a number (white space around it ignored, not
// clamped here), or exactly the text plainValueText gives for that number, or "On" / "Off" for
// a toggle. Nothing for any other text, for an empty one, and for infinities and NaN.
std::optional<double> plainValueFromText(const ParamDef& def, std::string_view text);

// The text without the white space around it.
std::string_view trimmed(std::string_view text) noexcept;

} // namespace mfk
