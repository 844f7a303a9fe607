// The block loop: a MIDI song through the plug-in at a sample rate and block size, the way a
// host plays a MIDI track into a MIDI effect, and the plug-in's output read back.
#pragma once

#include "MidiSong.h"
#include "PluginHost.h"
#include "TempoMap.h"
#include "framework/processor/EventQueues.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxm::barvox::render
{

struct RenderStats
{
    size_t eventsIn = 0;       // messages given to the plug-in, as events or parameter points
    size_t programChanges = 0; // not mapped by a host, so never given to the plug-in
    size_t unmapped = 0;       // controller messages the mapping names no parameter for
    size_t unknownOut = 0;     // output events with no MIDI form
    size_t eventsOut = 0;
    int64_t samples = 0;
    int64_t blocks = 0;        // blocks the song spans
    int64_t skippedBlocks = 0; // of those, blocks without input not given to the plug-in
    // Messages that one pulse brought in excess of what the plug-in takes in one block; the
    // renderer leaves them out itself, note-ons before note-offs.
    size_t lostOnOneSample = 0;
    size_t lostPulses = 0;
    int64_t firstLostPulse = -1;
    // Blocks that brought more messages than the plug-in takes, or made it send more than its
    // output queue holds, on different samples: a smaller block keeps them all. The messages
    // its intake would refuse are left out by the renderer, so that they can be counted.
    int64_t crowdedBlocks = 0;
    size_t crowdedLostIn = 0;
    size_t crowdedLostOut = 0;
    int64_t firstCrowdedPulse = -1;
    // Blocks where one sample alone wanted to send more than the plug-in's output queue holds; a
    // smaller block cannot help there.
    int64_t fullOutputOnOneSample = 0;
    size_t fullOutputLost = 0;
    int64_t firstFullOutputPulse = -1;

    size_t lost() const
    {
        return lostOnOneSample + crowdedLostIn + crowdedLostOut + fullOutputLost;
    }
};

// Messages the plug-in accepts in one block before it keeps only the ones that stop sound; its
// output queue holds as many.
constexpr size_t kPluginEventsPerBlock =
    mfk::EventQueues::kEventCapacity - mfk::EventQueues::kPanicReserve;

class Renderer
{
public:
    // Makes a second instance prepared as the first (state and settings given, processing
    // started), or null with a message.
    using HostMaker = std::function<std::unique_ptr<PluginHost>(std::string& error)>;

    Renderer(PluginHost& host, const MidiSong& song, int sampleRate, int blockSize);
    ~Renderer();

    // Parameter changes given in the first block at offset 0 (the options' settings).
    void setInitialChanges(std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes)
    {
        initial = std::move(changes);
    }
    // A full output queue drops what does not fit without a word; a second instance that is
    // given the same input, one message at a time where the first's queue ran full, tells how
    // much. It is made the first time a queue runs full.
    void setCounterMaker(HostMaker make) { makeCounter = std::move(make); }

    // False with a message when the counting instance could not be made.
    bool run(std::string& error);

    // The plug-in's output with the pulse of the message that caused each event (pulses beyond
    // 32 bits, which no output file can hold, kept as the largest).
    const std::vector<ChannelMessage>& output() const { return events; }
    const RenderStats& stats() const { return counts; }
    const TempoMap& tempoMap() const { return tempo; }

private:
    class Walk;
    // A message on the plug-in's time line. Distinct pulses get distinct samples there, so that
    // every output event can be traced to the pulse of its cause even where a pulse is shorter
    // than a sample; such a pulse is moved the few samples on that it takes.
    struct Scheduled
    {
        int64_t sample;
        uint32_t index; // in the song's messages
        bool kept;      // false when left out
    };

    bool takesPlace(const ChannelMessage& m);
    // The parameter a controller, pressure or pitch-bend message goes to, when mapped.
    std::optional<Steinberg::Vst::ParamID> laneOf(const ChannelMessage& m);
    // Gives the block's kept messages and, in the first block, the initial changes.
    void fill(mfk::host::ProcessBlock& block, const Walk& walk, bool counted);
    void deliver(const ChannelMessage& m, Steinberg::int32 offset, mfk::host::ProcessBlock& block,
                 bool counted);
    // Processes the block (samples long, from the walk's block start) in an instance.
    void play(PluginHost& instance, mfk::host::ProcessBlock& block, Steinberg::int32 samples,
              const Walk& walk);
    // What the plug-in would have sent for a block with room for everything.
    struct Wanted
    {
        size_t events = 0;
        int64_t overfullSample = -1; // the first sample that wants more than the queue holds
    };
    bool countWanted(const Walk& walk, Wanted& wanted, std::string& error);
    // Adds the block's losses to the counts; lostOut of its output.
    void tally(const Walk& walk, size_t lostOut, int64_t overfullSample);
    bool catchUpCounter(int64_t untilStart, std::string& error);
    int64_t pulseOfSample(int64_t sample, const Walk& walk) const;
    void collect(mfk::host::ProcessBlock& block, const Walk& walk);
    void fillContext(Steinberg::Vst::ProcessContext& context, int64_t blockStart,
                     int64_t shift) const;

    PluginHost& host;
    const MidiSong& song;
    int rate;
    int blockSize;
    TempoMap tempo;
    TimeSignatureMap signatures;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> initial;
    HostMaker makeCounter;
    std::unique_ptr<PluginHost> counter;
    std::unique_ptr<mfk::host::ProcessBlock> counterBlock;
    std::vector<uint32_t> order; // scratch of countWanted
    std::vector<ChannelMessage> events;
    RenderStats counts;
};

} // namespace vxm::barvox::render
