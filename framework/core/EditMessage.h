// The message by which the controller hands the processor an edit of a parameter that the host
// is not offered for automation: some hosts drop performEdit for those, so the host's road
// alone would leave the processor and the saved project without the edit.
#pragma once

namespace mfk
{

constexpr const char* kParamEditMessageId = "mfk.param.edit";
constexpr const char* kParamEditIdAttr = "id";       // integer: the parameter id
constexpr const char* kParamEditValueAttr = "value"; // float: the normalized value

} // namespace mfk
