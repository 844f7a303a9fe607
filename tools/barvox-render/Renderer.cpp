// The render loop.
#include "Renderer.h"

#include "Progress.h"
#include "formats/common/MidiBytes.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>

namespace vxm::barvox::render
{

using namespace Steinberg;
using mfk::EventQueues;

namespace
{

bool isHostEvent(const ChannelMessage& m)
{
    const uint8_t status = m.bytes[0] & 0xF0;
    return status == 0x80 || status == 0x90 || status == 0xA0;
}

bool isNoteOff(const ChannelMessage& m)
{
    const uint8_t status = m.bytes[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && m.bytes[2] == 0);
}

// Controllers that stop sound, which the plug-in's intake still takes into its reserve.
bool isStopController(int number)
{
    return number == 120 || number == 123;
}

std::vector<TimeSignature> timeSignaturesOf(const MidiSong& song)
{
    std::vector<TimeSignature> signatures;
    for (const TimingEvent& m : song.timing)
        if (m.size >= 5 && m.bytes[1] == 0x58)
            signatures.push_back({m.pulse, m.bytes[3], 1 << std::min<int>(m.bytes[4], 30)});
    return signatures;
}

} // namespace

// The blocks of the song in the order the plug-in gets them, each with its messages and what
// of them the plug-in cannot take. Walked once for the render, and again from the start when the
// counting instance catches up.
class Renderer::Walk
{
public:
    explicit Walk(Renderer& renderer) : r(renderer), messages(r.song.messages) {}

    // The next block to give the plug-in; false after the last.
    bool next();

    int64_t start = 0;
    int64_t shift = 0;                // plug-in time minus file time, as it stood before this block
    std::vector<Scheduled> scheduled; // the block's messages in time order
    // What the block left out: on one overfull sample, and of what the intake would refuse.
    size_t lostOnOneSample = 0;
    size_t lostPulses = 0;
    int64_t firstLostPulse = -1;
    size_t refused = 0;
    int64_t blocks = -1; // known once the last message is scheduled
    int64_t skipped = 0;

    uint32_t pulseOf(const Scheduled& s) const { return messages[s.index].pulse; }
    const ChannelMessage& message(const Scheduled& s) const { return messages[s.index]; }

private:
    int64_t sampleOfNext();
    void take();
    void keepWhatFits(size_t first, size_t last);
    void keepWhatTheIntakeTakes();

    Renderer& r;
    const std::vector<ChannelMessage>& messages;
    size_t next_ = 0;
    int64_t previousPulse = -1, previousSample = -1;
    int64_t nextSample = 0;
    bool nextScheduled = false;
    int64_t block = 0;
    bool previousHadInput = true;
    int64_t shiftAfter = 0;
    // Scratch of keepWhatTheIntakeTakes: the block's parameter lanes in the order the host list
    // holds them, and each lane's points.
    struct Lane
    {
        Vst::ParamID id;
        int number;
        std::vector<size_t> points;
    };
    std::vector<Lane> lanes;
};

int64_t Renderer::Walk::sampleOfNext()
{
    if (!nextScheduled)
    {
        const int64_t pulse = messages[next_].pulse;
        nextSample = pulse == previousPulse ? previousSample
                                            : std::max(r.tempo.sampleAt(pulse), previousSample + 1);
        nextScheduled = true;
    }
    return nextSample;
}

void Renderer::Walk::take()
{
    const int64_t sample = sampleOfNext();
    scheduled.push_back({sample, static_cast<uint32_t>(next_), true});
    previousPulse = messages[next_].pulse;
    previousSample = sample;
    ++next_;
    nextScheduled = false;
}

bool Renderer::Walk::next()
{
    const int64_t size = r.blockSize;
    while (blocks < 0 || block < blocks)
    {
        start = block * size;
        scheduled.clear();
        while (next_ < messages.size() && sampleOfNext() < start + size)
            take();
        if (next_ == messages.size() && blocks < 0)
        {
            int64_t end = r.tempo.sampleAt(r.song.lengthPulses);
            if (!messages.empty())
                end = std::max(end + previousSample - r.tempo.sampleAt(previousPulse),
                               previousSample + 1);
            blocks = std::max<int64_t>(1, (end + size - 1) / size);
        }
        const bool hasInput = block == 0 || !scheduled.empty();
        if (!hasInput && !previousHadInput)
        {
            // The plug-in sends nothing without input, so the blocks up to the next message
            // would only cost time; one quiet block after input has let it send what it held.
            const int64_t to = next_ < messages.size() ? sampleOfNext() / size : blocks;
            skipped += to - block;
            block = to;
            continue;
        }
        previousHadInput = hasInput;
        ++block;
        shift = shiftAfter;
        if (!scheduled.empty())
            shiftAfter = scheduled.back().sample - r.tempo.sampleAt(pulseOf(scheduled.back()));

        lostOnOneSample = lostPulses = refused = 0;
        firstLostPulse = -1;
        for (size_t first = 0, last = 0; first < scheduled.size(); first = last)
        {
            while (last < scheduled.size() && scheduled[last].sample == scheduled[first].sample)
                ++last;
            keepWhatFits(first, last);
        }
        size_t offered = 0;
        for (const Scheduled& s : scheduled)
            offered += s.kept && r.takesPlace(message(s));
        if (offered > kPluginEventsPerBlock)
            keepWhatTheIntakeTakes();
        return true;
    }
    return false;
}

void Renderer::Walk::keepWhatFits(size_t first, size_t last)
{
    size_t places = 0;
    for (size_t i = first; i < last; ++i)
        places += r.takesPlace(message(scheduled[i]));
    if (places <= kPluginEventsPerBlock)
        return;
    // A lost note-on costs one note; a lost note-off leaves a note sounding.
    size_t room = kPluginEventsPerBlock, lost = 0;
    for (const bool offs : {true, false})
        for (size_t i = first; i < last; ++i)
        {
            const ChannelMessage& m = message(scheduled[i]);
            if (!scheduled[i].kept || isNoteOff(m) != offs || !r.takesPlace(m))
                continue;
            if (room > 0)
                --room;
            else
            {
                scheduled[i].kept = false;
                ++lost;
            }
        }
    lostOnOneSample += lost;
    ++lostPulses;
    if (firstLostPulse < 0)
        firstLostPulse = pulseOf(scheduled[first]);
}

// The plug-in's intake reads the event list first, then the parameter lanes one after another,
// each up to where its queue refuses; the first 4096 list events, lanes and points at most.
// Leaving out here what it would refuse gives it the same input it would have taken, and tells
// how much that is.
void Renderer::Walk::keepWhatTheIntakeTakes()
{
    constexpr size_t kCapacity = EventQueues::kEventCapacity;
    auto accepts = [](size_t count, bool stop)
    { return count < kPluginEventsPerBlock || (count < kCapacity && stop); };
    auto drop = [&](Scheduled& s)
    {
        s.kept = false;
        ++refused;
    };

    size_t taken = 0, listed = 0;
    for (Scheduled& s : scheduled)
    {
        const ChannelMessage& m = message(s);
        if (!s.kept || !isHostEvent(m))
            continue;
        const bool read = listed++ < static_cast<size_t>(EventQueues::kMaxHostEvents);
        if (read && taken < kCapacity && accepts(taken, isNoteOff(m)))
            ++taken;
        else
            drop(s);
    }

    size_t used = 0;
    for (size_t i = 0; i < scheduled.size(); ++i)
    {
        const ChannelMessage& m = message(scheduled[i]);
        if (!scheduled[i].kept || isHostEvent(m))
            continue;
        const auto id = r.laneOf(m);
        if (!id)
            continue;
        auto lane = std::find_if(lanes.begin(), lanes.begin() + static_cast<std::ptrdiff_t>(used),
                                 [&](const Lane& l) { return l.id == *id; });
        if (lane == lanes.begin() + static_cast<std::ptrdiff_t>(used))
        {
            if (used == lanes.size())
                lanes.push_back({});
            lane = lanes.begin() + static_cast<std::ptrdiff_t>(used++);
            lane->id = *id;
            lane->number = (m.bytes[0] & 0xF0) == 0xB0 ? m.bytes[1] : 128;
            lane->points.clear();
        }
        lane->points.push_back(i);
    }
    // The settings of the first block come first in the host's list, a point each.
    const size_t settings = start == 0 ? r.initial.size() : 0;
    size_t budget =
        static_cast<size_t>(EventQueues::kMaxParamPoints) - std::min(settings, size_t{4096});
    for (size_t q = 0; q < used; ++q)
    {
        const Lane& lane = lanes[q];
        const bool read = settings + q < static_cast<size_t>(EventQueues::kMaxParamQueues);
        const size_t fetched = read ? std::min(lane.points.size(), budget) : 0;
        budget -= fetched;
        size_t j = 0;
        for (; j < fetched && accepts(taken, isStopController(lane.number)); ++j)
            ++taken;
        for (; j < lane.points.size(); ++j)
            drop(scheduled[lane.points[j]]);
    }
}

Renderer::Renderer(PluginHost& host_, const MidiSong& song_, int sampleRate, int blockSize_)
    : host(host_), song(song_), rate(sampleRate), blockSize(blockSize_),
      tempo(song_.pulsesPerQuarter, sampleRate, song_.tempo), signatures(timeSignaturesOf(song_))
{
}

Renderer::~Renderer() = default;

void Renderer::fillContext(Vst::ProcessContext& c, int64_t blockStart, int64_t shift) const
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

std::optional<Vst::ParamID> Renderer::laneOf(const ChannelMessage& m)
{
    const int channel = m.bytes[0] & 0x0F;
    switch (m.bytes[0] & 0xF0)
    {
    case 0xB0:
        return host.mappedParam(channel, m.bytes[1]);
    case 0xD0:
        return host.mappedParam(channel, Vst::kAfterTouch);
    case 0xE0:
        return host.mappedParam(channel, Vst::kPitchBend);
    default:
        return std::nullopt;
    }
}

bool Renderer::takesPlace(const ChannelMessage& m)
{
    return isHostEvent(m) || laneOf(m).has_value();
}

void Renderer::deliver(const ChannelMessage& m, int32 offset, mfk::host::ProcessBlock& block,
                       bool counted)
{
    using mfk::format::HostInput;
    HostInput in = mfk::format::hostInputOf(m.bytes, m.size());
    if (in.kind == HostInput::Event)
    {
        in.event.sampleOffset = offset;
        if (block.inEvents.add(in.event) == kResultOk)
            counts.eventsIn += counted;
    }
    else if (in.kind == HostInput::Controller)
    {
        const auto id = host.mappedParam(in.channel, in.number);
        if (!id)
        {
            counts.unmapped += counted;
            return;
        }
        // Every message is its own point, even when several share an offset.
        block.inParams.add(*id, offset, in.value);
        counts.eventsIn += counted;
    }
    else if ((m.bytes[0] & 0xF0) == 0xC0)
        counts.programChanges += counted;
}

void Renderer::fill(mfk::host::ProcessBlock& block, const Walk& walk, bool counted)
{
    block.inParams.clear();
    block.inEvents.clear();
    if (walk.start == 0)
        for (const auto& [id, value] : initial)
            block.inParams.add(id, 0, value);
    for (const Scheduled& s : walk.scheduled)
        if (s.kept)
            deliver(walk.message(s), static_cast<int32>(s.sample - walk.start), block, counted);
}

int64_t Renderer::pulseOfSample(int64_t sample, const Walk& walk) const
{
    // An output event goes on the pulse of the message on its sample; one the plug-in makes up
    // by itself goes where its sample lies in the file.
    const auto& s = walk.scheduled;
    auto cause = std::lower_bound(s.begin(), s.end(), sample,
                                  [](const Scheduled& x, int64_t v) { return x.sample < v; });
    return cause != s.end() && cause->sample == sample
               ? walk.pulseOf(*cause)
               : tempo.pulseAt(std::max<int64_t>(0, sample - walk.shift));
}

void Renderer::collect(mfk::host::ProcessBlock& block, const Walk& walk)
{
    for (const Vst::Event& e : block.outEvents.events())
    {
        ChannelMessage m{};
        if (mfk::format::midiBytesOf(e, m.bytes) == 0)
        {
            ++counts.unknownOut;
            continue;
        }
        const int64_t sample = walk.start + std::clamp<int32>(e.sampleOffset, 0, blockSize - 1);
        m.pulse = static_cast<uint32_t>(std::min<int64_t>(pulseOfSample(sample, walk), UINT32_MAX));
        events.push_back(m);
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

void Renderer::play(PluginHost& instance, mfk::host::ProcessBlock& block, int32 samples,
                    const Walk& walk)
{
    Vst::ProcessData& data = block.prepare(samples);
    data.processMode = Vst::kOffline;
    fillContext(block.context, walk.start, walk.shift);
    instance.process(data);
}

bool Renderer::catchUpCounter(int64_t untilStart, std::string& error)
{
    counter = makeCounter ? makeCounter(error) : nullptr;
    if (!counter)
    {
        if (!makeCounter)
            error = "no second instance to count the events a full output queue dropped";
        return false;
    }
    counterBlock = std::make_unique<mfk::host::ProcessBlock>(blockSize);
    Walk again(*this);
    while (again.next() && again.start < untilStart)
    {
        fill(*counterBlock, again, false);
        play(*counter, *counterBlock, blockSize, again);
    }
    return true;
}

bool Renderer::countWanted(const Walk& walk, Wanted& wanted, std::string& error)
{
    if (!counter && !catchUpCounter(walk.start, error))
        return false;
    // One message at a time, in the order the plug-in takes them in: by sample, parameter points
    // before events; one message's output always fits the queue.
    order.clear();
    for (uint32_t i = 0; i < walk.scheduled.size(); ++i)
        if (walk.scheduled[i].kept)
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b)
                     {
                         const Scheduled& x = walk.scheduled[a];
                         const Scheduled& y = walk.scheduled[b];
                         if (x.sample != y.sample)
                             return x.sample < y.sample;
                         return !isHostEvent(walk.message(x)) && isHostEvent(walk.message(y));
                     });
    wanted = Wanted{};
    mfk::host::ProcessBlock& block = *counterBlock;
    size_t onSample = 0;
    for (size_t k = 0; k < std::max<size_t>(order.size(), 1); ++k)
    {
        block.inParams.clear();
        block.inEvents.clear();
        if (walk.start == 0 && k == 0)
            for (const auto& [id, value] : initial)
                block.inParams.add(id, 0, value);
        if (k < order.size())
            deliver(walk.message(walk.scheduled[order[k]]), 0, block, false);
        play(*counter, block, 1, walk);
        const size_t sent = block.outEvents.events().size();
        wanted.events += sent;
        if (k < order.size())
        {
            const int64_t sample = walk.scheduled[order[k]].sample;
            const bool same = k > 0 && walk.scheduled[order[k - 1]].sample == sample;
            onSample = same ? onSample + sent : sent;
            if (onSample > kPluginEventsPerBlock && wanted.overfullSample < 0)
                wanted.overfullSample = sample;
        }
    }
    return true;
}

void Renderer::tally(const Walk& walk, size_t lostOut, int64_t overfullSample)
{
    counts.lostOnOneSample += walk.lostOnOneSample;
    counts.lostPulses += walk.lostPulses;
    if (counts.firstLostPulse < 0)
        counts.firstLostPulse = walk.firstLostPulse;

    // Where one sample alone wants more than the queue holds, no block size helps.
    const bool fullFromOneSample = lostOut > 0 && overfullSample >= 0;
    if (fullFromOneSample)
    {
        ++counts.fullOutputOnOneSample;
        counts.fullOutputLost += lostOut;
        if (counts.firstFullOutputPulse < 0)
            counts.firstFullOutputPulse = pulseOfSample(overfullSample, walk);
    }
    const size_t crowdedOut = fullFromOneSample ? 0 : lostOut;
    if (walk.refused > 0 || crowdedOut > 0)
    {
        ++counts.crowdedBlocks;
        counts.crowdedLostIn += walk.refused;
        counts.crowdedLostOut += crowdedOut;
        if (counts.firstCrowdedPulse < 0)
            counts.firstCrowdedPulse = walk.pulseOf(walk.scheduled.front());
    }
}

bool Renderer::run(std::string& error)
{
    mfk::host::ProcessBlock block(blockSize);
    // Most songs send about what they bring; reserved room that stays unused costs no memory.
    events.reserve(song.messages.size());
    Progress progress;
    const double expectedBlocks = std::max(
        1.0, std::ceil(static_cast<double>(tempo.sampleAt(song.lengthPulses)) / blockSize));
    Walk walk(*this);
    while (walk.next())
    {
        fill(block, walk, true);
        play(host, block, blockSize, walk);
        const size_t sent = block.outEvents.events().size();
        // Below this the queue had room for everything the plug-in sent.
        Wanted wanted;
        if (sent >= kPluginEventsPerBlock && !countWanted(walk, wanted, error))
            return false;
        tally(walk, wanted.events > sent ? wanted.events - sent : 0, wanted.overfullSample);
        collect(block, walk);
        // The counting instance, once made, follows every block.
        if (counter && sent < kPluginEventsPerBlock)
            play(*counter, block, blockSize, walk);
        progress.update(
            std::min(1.0, static_cast<double>(walk.start / blockSize + 1) / expectedBlocks));
    }
    // Only an output event the plug-in made up by itself can stand out of pulse order.
    auto byPulse = [](const ChannelMessage& a, const ChannelMessage& c)
    { return a.pulse < c.pulse; };
    if (!std::is_sorted(events.begin(), events.end(), byPulse))
        std::stable_sort(events.begin(), events.end(), byPulse);
    counts.blocks = walk.blocks;
    counts.samples = walk.blocks * blockSize;
    counts.skippedBlocks = walk.skipped;
    return true;
}

} // namespace vxm::barvox::render
