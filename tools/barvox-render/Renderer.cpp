// The render loop.
#include "Renderer.h"

#include "Progress.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>

namespace vxm::barvox::render
{

using namespace Steinberg;

namespace
{

uint8_t toByte(double v01)
{
    return static_cast<uint8_t>(std::clamp(std::lround(v01 * 127.0), 0L, 127L));
}

// The file's time signature in force at a pulse (4/4 when none was given).
std::pair<int, int> timeSignatureAt(const MidiSong& song, int64_t pulse)
{
    std::pair<int, int> sig{4, 4};
    for (const MidiMessage& m : song.timing)
        if (m.pulse <= pulse && m.bytes.size() >= 5 && m.bytes[1] == 0x58)
            sig = {m.bytes[3], 1 << std::min<int>(m.bytes[4], 30)};
    return sig;
}

// The MIDI bytes of an output event, or empty when it has none.
std::vector<uint8_t> midiBytes(const Vst::Event& e)
{
    auto ch = [](int c) { return static_cast<uint8_t>(std::clamp(c, 0, 15)); };
    auto b7 = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 127)); };
    switch (e.type)
    {
    case Vst::Event::kNoteOnEvent:
        return {static_cast<uint8_t>(0x90 | ch(e.noteOn.channel)), b7(e.noteOn.pitch),
                toByte(e.noteOn.velocity)};
    case Vst::Event::kNoteOffEvent:
        return {static_cast<uint8_t>(0x80 | ch(e.noteOff.channel)), b7(e.noteOff.pitch),
                toByte(e.noteOff.velocity)};
    case Vst::Event::kPolyPressureEvent:
        return {static_cast<uint8_t>(0xA0 | ch(e.polyPressure.channel)), b7(e.polyPressure.pitch),
                toByte(e.polyPressure.pressure)};
    case Vst::Event::kLegacyMIDICCOutEvent:
    {
        const auto& cc = e.midiCCOut;
        const uint8_t c = ch(cc.channel);
        if (cc.controlNumber < 128)
            return {static_cast<uint8_t>(0xB0 | c), cc.controlNumber, b7(cc.value)};
        switch (cc.controlNumber)
        {
        case Vst::kAfterTouch:
            return {static_cast<uint8_t>(0xD0 | c), b7(cc.value)};
        case Vst::kPitchBend:
            return {static_cast<uint8_t>(0xE0 | c), b7(cc.value), b7(cc.value2)};
        case Vst::kCtrlProgramChange:
            return {static_cast<uint8_t>(0xC0 | c), b7(cc.value)};
        case Vst::kCtrlPolyPressure:
            return {static_cast<uint8_t>(0xA0 | c), b7(cc.value), b7(cc.value2)};
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

} // namespace

Renderer::Renderer(PluginHost& host_, const MidiSong& song_, int sampleRate, int blockSize_)
    : host(host_), song(song_), rate(sampleRate), blockSize(blockSize_),
      tempo(song_.pulsesPerQuarter, sampleRate, song_.tempo)
{
}

void Renderer::fillContext(Vst::ProcessContext& c, int64_t blockStart) const
{
    const int64_t pulse = tempo.pulseAt(blockStart);
    const auto [num, den] = timeSignatureAt(song, pulse);
    c = Vst::ProcessContext{};
    c.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
              Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid |
              Vst::ProcessContext::kContTimeValid;
    c.sampleRate = rate;
    c.projectTimeSamples = blockStart;
    c.continousTimeSamples = blockStart;
    c.projectTimeMusic = static_cast<double>(pulse) / song.pulsesPerQuarter;
    c.tempo = tempo.tempoAt(blockStart);
    c.timeSigNumerator = num;
    c.timeSigDenominator = den;
}

void Renderer::deliver(const MidiMessage& m, int32 offset, mfk::host::ProcessBlock& block)
{
    const uint8_t status = m.bytes[0] & 0xF0;
    const int16 channel = m.bytes[0] & 0x0F;
    const uint8_t d1 = m.bytes.size() > 1 ? m.bytes[1] : 0;
    const uint8_t d2 = m.bytes.size() > 2 ? m.bytes[2] : 0;

    auto point = [&](int number, double value)
    {
        const auto id = host.mappedParam(channel, number);
        if (!id)
        {
            ++counts.unmapped;
            return;
        }
        // Every message is its own point, even when several share an offset.
        block.inParams.add(*id, offset, value);
        ++counts.eventsIn;
    };
    auto event = [&](tresult result)
    {
        if (result == kResultOk)
            ++counts.eventsIn;
    };

    switch (status)
    {
    case 0x80:
        event(block.inEvents.noteOff(offset, channel, d1, d2 / 127.f));
        break;
    case 0x90:
        // A note-on of velocity 0 ends the note, and hosts hand it on as a note-off.
        if (d2 == 0)
            event(block.inEvents.noteOff(offset, channel, d1, 0.f));
        else
            event(block.inEvents.noteOn(offset, channel, d1, d2 / 127.f));
        break;
    case 0xA0:
        event(block.inEvents.polyPressure(offset, channel, d1, d2 / 127.f));
        break;
    case 0xB0:
        point(d1, d2 / 127.0);
        break;
    case 0xC0:
        ++counts.programChanges;
        break;
    case 0xD0:
        point(Vst::kAfterTouch, d1 / 127.0);
        break;
    case 0xE0:
        point(Vst::kPitchBend, ((d2 << 7) | d1) / 16383.0);
        break;
    default:
        break;
    }
}

void Renderer::collect(mfk::host::ProcessBlock& block, int64_t blockStart)
{
    for (const Vst::Event& e : block.outEvents.events())
    {
        std::vector<uint8_t> bytes = midiBytes(e);
        if (bytes.empty())
        {
            ++counts.unknownOut;
            continue;
        }
        const int64_t sample = blockStart + std::clamp<int32>(e.sampleOffset, 0, blockSize - 1);
        events.push_back({sample, tempo.pulseAt(sample), std::move(bytes)});
        ++counts.eventsOut;
    }
    // A host shows the processor's output parameters in the controller.
    Vst::IParameterChanges& changes = block.outParams;
    for (int32 i = 0; i < changes.getParameterCount(); ++i)
    {
        Vst::IParamValueQueue* q = changes.getParameterData(i);
        const int32 points = q ? q->getPointCount() : 0;
        int32 offset = 0;
        Vst::ParamValue value = 0;
        if (points > 0 && q->getPoint(points - 1, offset, value) == kResultOk)
            host.setControllerParam(q->getParameterId(), value);
    }
}

void Renderer::run()
{
    struct Scheduled
    {
        int64_t sample;
        const MidiMessage* message;
    };
    std::vector<Scheduled> schedule;
    schedule.reserve(song.messages.size());
    for (const MidiMessage& m : song.messages)
        schedule.push_back({tempo.sampleAt(m.pulse), &m});

    int64_t end = tempo.sampleAt(song.lengthPulses);
    if (!schedule.empty())
        end = std::max(end, schedule.back().sample + 1);
    const int64_t blocks = std::max<int64_t>(1, (end + blockSize - 1) / blockSize);

    mfk::host::ProcessBlock block(blockSize);
    Progress progress;
    size_t next = 0;
    for (int64_t b = 0; b < blocks; ++b)
    {
        const int64_t start = b * blockSize;
        block.inParams.clear();
        block.inEvents.clear();
        if (b == 0)
            for (const auto& [id, value] : initial)
                block.inParams.add(id, 0, value);
        const size_t firstInBlock = next;
        while (next < schedule.size() && schedule[next].sample < start + blockSize)
        {
            const auto offset = static_cast<int32>(schedule[next].sample - start);
            deliver(*schedule[next].message, offset, block);
            ++next;
        }
        Vst::ProcessData& data = block.prepare(blockSize);
        data.processMode = Vst::kOffline;
        fillContext(block.context, start);
        host.process(data);
        // A full output queue keeps only what stops sound, so the drawbar controllers of a
        // busy block can be lost on the way out as well as on the way in.
        if (next - firstInBlock > kPluginEventsPerBlock ||
            block.outEvents.events().size() >= kPluginEventsPerBlock)
            ++counts.crowdedBlocks;
        collect(block, start);
        progress.update(static_cast<double>(b + 1) / static_cast<double>(blocks));
    }
    counts.samples = blocks * blockSize;
    counts.blocks = blocks;
}

} // namespace vxm::barvox::render
