#include "formats/common/MidiBytes.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>

namespace mfk::format
{

using namespace Steinberg;

namespace
{

uint8_t toByte(double v01) noexcept
{
    return static_cast<uint8_t>(std::clamp(std::lround(v01 * 127.0), 0L, 127L));
}

Vst::Event blank(uint16 type) noexcept
{
    Vst::Event e{};
    e.busIndex = 0;
    e.sampleOffset = 0;
    e.type = type;
    return e;
}

} // namespace

HostInput hostInputOf(const uint8_t* bytes, size_t size) noexcept
{
    HostInput in;
    if (!bytes || size < 2 || bytes[0] < 0x80 || bytes[0] >= 0xF0)
        return in;
    const uint8_t status = bytes[0] & 0xF0;
    const auto channel = static_cast<int16>(bytes[0] & 0x0F);
    const bool threeBytes = status != 0xC0 && status != 0xD0;
    if (threeBytes && size < 3)
        return in;
    const uint8_t d1 = bytes[1] & 0x7F;
    const uint8_t d2 = threeBytes ? bytes[2] & 0x7F : 0;
    auto controller = [&](int16 number, double value)
    {
        in.kind = HostInput::Controller;
        in.channel = channel;
        in.number = number;
        in.value = value;
    };
    switch (status)
    {
    case 0x80:
    case 0x90:
        if (status == 0x90 && d2 != 0)
        {
            in.event = blank(Vst::Event::kNoteOnEvent);
            in.event.noteOn = {channel, d1, 0.f, d2 / 127.f, 0, -1};
        }
        else
        {
            in.event = blank(Vst::Event::kNoteOffEvent);
            in.event.noteOff = {channel, d1, status == 0x80 ? d2 / 127.f : 0.f, -1, 0.f};
        }
        in.kind = HostInput::Event;
        break;
    case 0xA0:
        in.event = blank(Vst::Event::kPolyPressureEvent);
        in.event.polyPressure = {channel, d1, d2 / 127.f, -1};
        in.kind = HostInput::Event;
        break;
    case 0xB0:
        controller(d1, d2 / 127.0);
        break;
    case 0xD0:
        controller(Vst::kAfterTouch, d1 / 127.0);
        break;
    case 0xE0:
        controller(Vst::kPitchBend, ((d2 << 7) | d1) / 16383.0);
        break;
    default: // program changes: a host's MIDI mapping has no parameter for them
        break;
    }
    return in;
}

size_t midiBytesOf(const Vst::Event& e, uint8_t (&out)[3]) noexcept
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
    switch (e.type)
    {
    case Vst::Event::kNoteOnEvent:
        return set(0x90 | ch(e.noteOn.channel), b7(e.noteOn.pitch), toByte(e.noteOn.velocity), 3);
    case Vst::Event::kNoteOffEvent:
        return set(0x80 | ch(e.noteOff.channel), b7(e.noteOff.pitch), toByte(e.noteOff.velocity),
                   3);
    case Vst::Event::kPolyPressureEvent:
        return set(0xA0 | ch(e.polyPressure.channel), b7(e.polyPressure.pitch),
                   toByte(e.polyPressure.pressure), 3);
    case Vst::Event::kLegacyMIDICCOutEvent:
    {
        const auto& cc = e.midiCCOut;
        const uint8_t c = ch(cc.channel);
        if (cc.controlNumber < 128)
            return set(0xB0 | c, cc.controlNumber, b7(cc.value), 3);
        switch (cc.controlNumber)
        {
        case Vst::kAfterTouch:
            return set(0xD0 | c, b7(cc.value), 0, 2);
        case Vst::kPitchBend:
            return set(0xE0 | c, b7(cc.value), b7(cc.value2), 3);
        case Vst::kCtrlProgramChange:
            return set(0xC0 | c, b7(cc.value), 0, 2);
        case Vst::kCtrlPolyPressure:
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
