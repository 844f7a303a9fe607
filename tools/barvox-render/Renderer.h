// The block loop: a MIDI song through the plug-in at a sample rate and block size, the way a
// host plays a MIDI track into a MIDI effect, and the plug-in's output read back.
#pragma once

#include "MidiSong.h"
#include "PluginHost.h"
#include "TempoMap.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace vxm::barvox::render
{

struct RenderedEvent
{
    int64_t sample; // where the pulse lies at the sample rate
    int64_t pulse;  // the pulse of the message that caused it
    std::vector<uint8_t> bytes;
};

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
    // Blocks offered more than the plug-in takes, on different samples: a smaller block keeps
    // them all.
    int64_t crowdedBlocks = 0;
    // Messages that one pulse brought in excess of what the plug-in takes in one block; the
    // renderer leaves them out itself, note-ons before note-offs.
    size_t lostOnOneSample = 0;
    size_t lostPulses = 0;
    int64_t firstLostPulse = -1;
    // Blocks where one sample's output filled the plug-in's output queue; a smaller block cannot
    // help there.
    int64_t fullOutputOnOneSample = 0;
    int64_t firstFullOutputPulse = -1;
};

// Messages the plug-in accepts in one block before it keeps only the ones that stop sound.
constexpr size_t kPluginEventsPerBlock = 992;

class Renderer
{
public:
    Renderer(PluginHost& host, const MidiSong& song, int sampleRate, int blockSize);

    // Parameter changes given in the first block at offset 0 (the options' settings).
    void setInitialChanges(std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes)
    {
        initial = std::move(changes);
    }
    void run();

    const std::vector<RenderedEvent>& output() const { return events; }
    const RenderStats& stats() const { return counts; }
    const TempoMap& tempoMap() const { return tempo; }

private:
    // A message on the plug-in's time line. Distinct pulses get distinct samples there, so that
    // every output event can be traced to the pulse of its cause even where a pulse is shorter
    // than a sample; such a pulse is moved the few samples on that it takes.
    struct Scheduled
    {
        int64_t sample;
        int64_t pulse;
        const MidiMessage* message; // null when left out
    };
    void schedule();
    // Of the messages on one sample, those the plug-in can take, note-offs first.
    void keepWhatFits(size_t first, size_t last);
    bool takesPlace(const MidiMessage& m);
    // The block at start with the scheduled messages first..last.
    void processBlock(mfk::host::ProcessBlock& block, int64_t start, size_t first, size_t last);
    void deliver(const MidiMessage& m, Steinberg::int32 offset, mfk::host::ProcessBlock& block);
    int64_t pulseOfSample(int64_t sample, size_t first, size_t last) const;
    void collect(mfk::host::ProcessBlock& block, int64_t blockStart, size_t first, size_t last);
    void fillContext(Steinberg::Vst::ProcessContext& context, int64_t blockStart) const;

    PluginHost& host;
    const MidiSong& song;
    int rate;
    int blockSize;
    TempoMap tempo;
    TimeSignatureMap signatures;
    std::vector<Scheduled> scheduled;
    int64_t shift = 0; // plug-in time minus file time at the current block
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> initial;
    std::vector<RenderedEvent> events;
    RenderStats counts;
};

} // namespace vxm::barvox::render
