// MIDI messages as bytes and as a VST 3 host hands them to a processor and reads them back:
// notes and poly pressure as events, controllers, channel pressure and pitch bend as points of
// the parameters the controller's MIDI mapping names; and the processor's output events as
// bytes again.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/vsttypes.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>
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
inline HostInput hostInputOf(const uint8_t* bytes, size_t size) noexcept;

// The MIDI form of an output event (notes, poly pressure, and the legacy controller events for
// controllers, channel pressure, pitch bend, program changes and poly pressure): the number of
// bytes written to out, 0 when it has none.
inline size_t midiBytesOf(const Steinberg::Vst::Event& e, uint8_t (&out)[3]) noexcept;

// Inline: a face converts every message of a period, and a call each costs more than the
// conversion of a controller.
namespace detail
{

inline uint8_t toByte(double v01) noexcept
{
    return static_cast<uint8_t>(std::clamp(std::lround(v01 * 127.0), 0L, 127L));
}

// Everything but the sample offset, which the slot's owner set.
inline Steinberg::Vst::Event& blank(Steinberg::Vst::Event& e, Steinberg::uint16 type) noexcept
{
    const Steinberg::int32 offset = e.sampleOffset;
    e = Steinberg::Vst::Event{};
    e.sampleOffset = offset;
    e.type = type;
    return e;
}

} // namespace detail

// The host form of a message: a note or poly pressure written into the event newEvent() gives
// (on bus 0, at the sample offset the slot holds; null when there is no room, and the message is
// dropped), or a controller, channel pressure or pitch bend handed to onController(channel,
// number, normalized); false, with neither called, for anything else. The event is written in
// place: one built aside and copied costs a face more than the conversion.
template <class NewEvent, class OnController>
inline bool readHostInput(const uint8_t* bytes, size_t size, NewEvent&& newEvent,
                          OnController&& onController) noexcept
{
    if (!bytes || size < 2 || bytes[0] < 0x80 || bytes[0] >= 0xF0)
        return false;
    const uint8_t status = bytes[0] & 0xF0;
    const auto channel = static_cast<Steinberg::int16>(bytes[0] & 0x0F);
    const bool threeBytes = status != 0xC0 && status != 0xD0;
    if (threeBytes && size < 3)
        return false;
    const uint8_t d1 = bytes[1] & 0x7F;
    const uint8_t d2 = threeBytes ? bytes[2] & 0x7F : 0;
    using Steinberg::Vst::Event;
    switch (status)
    {
    case 0x80:
    case 0x90:
        if (Event* e = newEvent())
        {
            if (status == 0x90 && d2 != 0)
                detail::blank(*e, Event::kNoteOnEvent).noteOn = {channel,    d1, 0.f,
                                                                 d2 / 127.f, 0,  -1};
            else
                detail::blank(*e, Event::kNoteOffEvent).noteOff = {
                    channel, d1, status == 0x80 ? d2 / 127.f : 0.f, -1, 0.f};
        }
        return true;
    case 0xA0:
        if (Event* e = newEvent())
            detail::blank(*e, Event::kPolyPressureEvent).polyPressure = {channel, d1, d2 / 127.f,
                                                                         -1};
        return true;
    case 0xB0:
        onController(channel, static_cast<Steinberg::int16>(d1), d2 / 127.0);
        return true;
    case 0xD0:
        onController(channel, static_cast<Steinberg::int16>(Steinberg::Vst::kAfterTouch),
                     d1 / 127.0);
        return true;
    case 0xE0:
        onController(channel, static_cast<Steinberg::int16>(Steinberg::Vst::kPitchBend),
                     ((d2 << 7) | d1) / 16383.0);
        return true;
    default: // program changes: a host's MIDI mapping has no parameter for them
        return false;
    }
}

inline HostInput hostInputOf(const uint8_t* bytes, size_t size) noexcept
{
    HostInput in;
    readHostInput(
        bytes, size,
        [&]
        {
            in.kind = HostInput::Event;
            return &in.event;
        },
        [&](Steinberg::int16 channel, Steinberg::int16 number, double value)
        {
            in.kind = HostInput::Controller;
            in.channel = channel;
            in.number = number;
            in.value = value;
        });
    return in;
}

inline size_t midiBytesOf(const Steinberg::Vst::Event& e, uint8_t (&out)[3]) noexcept
{
    auto ch = [](int c) { return static_cast<uint8_t>(std::clamp(c, 0, 15)); };
    auto b7 = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 127)); };
    auto set = [&](int status, uint8_t d1, uint8_t d2, size_t n)
    {
        out[0] = static_cast<uint8_t>(status);
        out[1] = d1;
        out[2] = d2;
        return n;
    };
    // Controllers first: they are nearly all of what the processor sends.
    if (e.type == Steinberg::Vst::Event::kLegacyMIDICCOutEvent && e.midiCCOut.controlNumber < 128)
        return set(0xB0 | ch(e.midiCCOut.channel), e.midiCCOut.controlNumber, b7(e.midiCCOut.value),
                   3);
    switch (e.type)
    {
    case Steinberg::Vst::Event::kNoteOnEvent:
        return set(0x90 | ch(e.noteOn.channel), b7(e.noteOn.pitch),
                   detail::toByte(e.noteOn.velocity), 3);
    case Steinberg::Vst::Event::kNoteOffEvent:
        return set(0x80 | ch(e.noteOff.channel), b7(e.noteOff.pitch),
                   detail::toByte(e.noteOff.velocity), 3);
    case Steinberg::Vst::Event::kPolyPressureEvent:
        return set(0xA0 | ch(e.polyPressure.channel), b7(e.polyPressure.pitch),
                   detail::toByte(e.polyPressure.pressure), 3);
    case Steinberg::Vst::Event::kLegacyMIDICCOutEvent:
    {
        const auto& cc = e.midiCCOut;
        const uint8_t c = ch(cc.channel);
        if (cc.controlNumber < 128)
            return set(0xB0 | c, cc.controlNumber, b7(cc.value), 3);
        switch (cc.controlNumber)
        {
        case Steinberg::Vst::kAfterTouch:
            return set(0xD0 | c, b7(cc.value), 0, 2);
        case Steinberg::Vst::kPitchBend:
            return set(0xE0 | c, b7(cc.value), b7(cc.value2), 3);
        case Steinberg::Vst::kCtrlProgramChange:
            return set(0xC0 | c, b7(cc.value), 0, 2);
        case Steinberg::Vst::kCtrlPolyPressure:
            return set(0xA0 | c, b7(cc.value), b7(cc.value2), 3);
        default:
            return 0;
        }
    }
    default:
        return 0;
    }
}

} // namespace mfk::format
