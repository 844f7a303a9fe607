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

bool isNoteOff(const MidiMessage& m)
{
    const uint8_t status = m.bytes[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && m.bytes.size() > 2 && m.bytes[2] == 0);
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

std::vector<TimeSignature> timeSignaturesOf(const MidiSong& song)
{
    std::vector<TimeSignature> signatures;
    for (const MidiMessage& m : song.timing)
        if (m.bytes.size() >= 5 && m.bytes[1] == 0x58)
            signatures.push_back({m.pulse, m.bytes[3], 1 << std::min<int>(m.bytes[4], 30)});
    return signatures;
}

} // namespace

Renderer::Renderer(PluginHost& host_, const MidiSong& song_, int sampleRate, int blockSize_)
    : host(host_), song(song_), rate(sampleRate), blockSize(blockSize_),
      tempo(song_.pulsesPerQuarter, sampleRate, song_.tempo), signatures(timeSignaturesOf(song_))
{
}

void Renderer::fillContext(Vst::ProcessContext& c, int64_t blockStart) const
{
    const int64_t fileSample = std::max<int64_t>(0, blockStart - shift);
    const int64_t pulse = tempo.pulseAt(fileSample);
    const TimeSignature sig = signatures.at(pulse);
    c = Vst::ProcessContext{};
    c.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
              Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid |
              Vst::ProcessContext::kContTimeValid;
    c.sampleRate = rate;
    c.projectTimeSamples = blockStart;
    c.continousTimeSamples = blockStart;
    c.projectTimeMusic = static_cast<double>(pulse) / song.pulsesPerQuarter;
    c.tempo = tempo.tempoAt(fileSample);
    c.timeSigNumerator = sig.numerator;
    c.timeSigDenominator = sig.denominator;
}

bool Renderer::takesPlace(const MidiMessage& m)
{
    const int channel = m.bytes[0] & 0x0F;
    switch (m.bytes[0] & 0xF0)
    {
    case 0x80:
    case 0x90:
    case 0xA0:
        return true;
    case 0xB0:
        return host.mappedParam(channel, m.bytes.size() > 1 ? m.bytes[1] : 0).has_value();
    case 0xD0:
        return host.mappedParam(channel, Vst::kAfterTouch).has_value();
    case 0xE0:
        return host.mappedParam(channel, Vst::kPitchBend).has_value();
    default:
        return false;
    }
}

void Renderer::keepWhatFits(size_t first, size_t last)
{
    size_t places = 0;
    for (size_t i = first; i < last; ++i)
        places += takesPlace(*scheduled[i].message);
    if (places <= kPluginEventsPerBlock)
        return;
    // A lost note-on costs one note; a lost note-off leaves a note sounding.
    size_t room = kPluginEventsPerBlock, lost = 0;
    for (const bool offs : {true, false})
        for (size_t i = first; i < last; ++i)
        {
            const MidiMessage* m = scheduled[i].message;
            if (!m || isNoteOff(*m) != offs || !takesPlace(*m))
                continue;
            if (room > 0)
                --room;
            else
            {
                scheduled[i].message = nullptr;
                ++lost;
            }
        }
    counts.lostOnOneSample += lost;
    ++counts.lostPulses;
    if (counts.firstLostPulse < 0)
        counts.firstLostPulse = scheduled[first].pulse;
}

void Renderer::schedule()
{
    scheduled.clear();
    scheduled.reserve(song.messages.size());
    int64_t previousPulse = -1, previousSample = -1;
    for (const MidiMessage& m : song.messages)
    {
        const int64_t sample = m.pulse == previousPulse
                                   ? previousSample
                                   : std::max(tempo.sampleAt(m.pulse), previousSample + 1);
        scheduled.push_back({sample, m.pulse, &m});
        previousPulse = m.pulse;
        previousSample = sample;
    }
    for (size_t first = 0, last = 0; first < scheduled.size(); first = last)
    {
        while (last < scheduled.size() && scheduled[last].sample == scheduled[first].sample)
            ++last;
        keepWhatFits(first, last);
    }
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

int64_t Renderer::pulseOfSample(int64_t sample, size_t first, size_t last) const
{
    // An output event goes on the pulse of the message on its sample; one the plug-in makes up
    // by itself goes where its sample lies in the file.
    const auto begin = scheduled.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = scheduled.begin() + static_cast<std::ptrdiff_t>(last);
    auto cause = std::lower_bound(begin, end, sample,
                                  [](const Scheduled& s, int64_t v) { return s.sample < v; });
    return cause != end && cause->sample == sample
               ? cause->pulse
               : tempo.pulseAt(std::max<int64_t>(0, sample - shift));
}

void Renderer::collect(mfk::host::ProcessBlock& block, int64_t blockStart, size_t first,
                       size_t last)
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
        const int64_t pulse = pulseOfSample(sample, first, last);
        events.push_back({tempo.sampleAt(pulse), pulse, std::move(bytes)});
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

void Renderer::processBlock(mfk::host::ProcessBlock& block, int64_t start, size_t first,
                            size_t last)
{
    block.inParams.clear();
    block.inEvents.clear();
    if (start == 0)
        for (const auto& [id, value] : initial)
            block.inParams.add(id, 0, value);
    const size_t before = counts.eventsIn;
    for (size_t i = first; i < last; ++i)
        if (const MidiMessage* m = scheduled[i].message)
            deliver(*m, static_cast<int32>(scheduled[i].sample - start), block);
    const size_t offered = counts.eventsIn - before;

    Vst::ProcessData& data = block.prepare(blockSize);
    data.processMode = Vst::kOffline;
    fillContext(block.context, start);
    host.process(data);

    // A full output queue keeps only what stops sound, so the drawbar controllers of a busy
    // block can be lost on the way out as well as on the way in. Where the output of one sample
    // alone fills it, no block size helps.
    const auto& out = block.outEvents.events();
    size_t longestRun = 0;
    int32 longestAt = 0;
    for (size_t i = 0, run = 0; i < out.size(); ++i)
    {
        run = i > 0 && out[i].sampleOffset == out[i - 1].sampleOffset ? run + 1 : 1;
        if (run > longestRun)
            longestAt = out[i].sampleOffset;
        longestRun = std::max(longestRun, run);
    }
    // A plug-in that sent no more than it was given has had room for all of it.
    const bool outputFull = out.size() >= kPluginEventsPerBlock && out.size() > offered;
    const bool fullFromOneSample = outputFull && longestRun >= kPluginEventsPerBlock;
    if (offered > kPluginEventsPerBlock || (outputFull && !fullFromOneSample))
        ++counts.crowdedBlocks;
    if (fullFromOneSample)
    {
        ++counts.fullOutputOnOneSample;
        if (counts.firstFullOutputPulse < 0)
            counts.firstFullOutputPulse = pulseOfSample(start + longestAt, first, last);
    }
    collect(block, start, first, last);
    if (last > first)
        shift = scheduled[last - 1].sample - tempo.sampleAt(scheduled[last - 1].pulse);
}

void Renderer::run()
{
    schedule();
    int64_t end = tempo.sampleAt(song.lengthPulses);
    if (!scheduled.empty())
    {
        const Scheduled& final = scheduled.back();
        end = std::max(end + final.sample - tempo.sampleAt(final.pulse), final.sample + 1);
    }
    const int64_t blocks = std::max<int64_t>(1, (end + blockSize - 1) / blockSize);

    mfk::host::ProcessBlock block(blockSize);
    Progress progress;
    size_t next = 0;
    bool previousHadInput = true;
    for (int64_t b = 0; b < blocks;)
    {
        const int64_t start = b * blockSize;
        size_t last = next;
        while (last < scheduled.size() && scheduled[last].sample < start + blockSize)
            ++last;
        const bool hasInput = b == 0 || last > next;
        if (!hasInput && !previousHadInput)
        {
            // The plug-in sends nothing without input, so the blocks up to the next message
            // would only cost time; one quiet block after input has let it send what it held.
            const int64_t to =
                next < scheduled.size() ? scheduled[next].sample / blockSize : blocks;
            counts.skippedBlocks += to - b;
            b = to;
            continue;
        }
        processBlock(block, start, next, last);
        previousHadInput = hasInput;
        next = last;
        ++b;
        progress.update(static_cast<double>(b) / static_cast<double>(blocks));
    }
    // Only an output event the plug-in made up by itself can stand out of pulse order.
    std::stable_sort(events.begin(), events.end(),
                     [](const RenderedEvent& a, const RenderedEvent& c)
                     { return a.pulse < c.pulse; });
    counts.samples = blocks * blockSize;
    counts.blocks = blocks;
}

} // namespace vxm::barvox::render
