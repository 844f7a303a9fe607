// MIDI messages as bytes and as a VST 3 host hands them to a processor and reads them back:
// notes and poly pressure as events, controllers, channel pressure and pitch bend as points of
// the parameters the controller's MIDI mapping names; and the processor's output events as
// bytes again.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <cstddef>
#include <cstdint>

namespace mfk::format
{

// How a host gives one channel message to a processor.
struct HostInput
{
    enum Kind : uint8_t
    {
        None,       // nothing: system messages, program changes, a message cut short
        Event,      // a note or poly pressure: event
        Controller, // a point of the parameter mapped to (channel, number)
    } kind = None;
    Steinberg::Vst::Event event{}; // for Event, at sampleOffset 0 on bus 0
    int16_t channel = 0;           // for Controller
    int16_t number = 0;            // 0..127, Vst::kAfterTouch or Vst::kPitchBend
    double value = 0;              // normalized
};

// A message's host form; a note-on of velocity 0 is a note-off, as hosts hand it on.
HostInput hostInputOf(const uint8_t* bytes, size_t size) noexcept;

// The MIDI form of an output event (notes, poly pressure, and the legacy controller events for
// controllers, channel pressure, pitch bend, program changes and poly pressure): the number of
// bytes written to out, 0 when it has none.
size_t midiBytesOf(const Steinberg::Vst::Event& e, uint8_t (&out)[3]) noexcept;

} // namespace mfk::format
