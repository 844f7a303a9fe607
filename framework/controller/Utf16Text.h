// The SDK's UTF-16 strings to UTF-8 and back, for the value texts the controller exchanges with
// hosts.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace mfk
{

// The UTF-8 of a zero-terminated UTF-16 text; nothing when it holds a lone surrogate.
std::optional<std::string> utf8FromUtf16(const Steinberg::Vst::TChar* text);

// UTF-8 text into a String128, cut before the first character that does not fit; bytes that
// make no character become U+FFFD.
void writeString128(std::string_view text, Steinberg::Vst::String128 out) noexcept;

} // namespace mfk
