// A message between the VST 3 processor and controller as bytes, so that it can travel between
// the LV2 DSP and editor modules in an atom: its id, then each attribute's name, kind and
// value. Neither direction allocates, so both may run on the audio thread.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstddef>
#include <cstdint>

namespace vxm::barvox::lv2
{

// The longest message written: a pooled message's id, attributes and data with room to spare.
constexpr size_t kMaxMessageBytes = 2560;

// The bytes of a message made from the host context's pool (the only kind the in-process
// instance hands out); 0 for another message or one longer than capacity.
size_t messageBytes(Steinberg::Vst::IMessage* message, uint8_t* out, size_t capacity) noexcept;

// The message the bytes describe, written into an empty message; false for bytes that describe
// none (cut short, a name without its end, an unknown kind) or that do not fit it.
bool readMessageBytes(const uint8_t* bytes, size_t size, Steinberg::Vst::IMessage& into) noexcept;

} // namespace vxm::barvox::lv2
