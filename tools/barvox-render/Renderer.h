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
    int64_t sample;
    int64_t pulse;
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
    int64_t blocks = 0;
    int64_t crowdedBlocks = 0; // blocks offered, or sending, more than the plug-in takes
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
    void deliver(const MidiMessage& m, Steinberg::int32 offset, mfk::host::ProcessBlock& block);
    void collect(mfk::host::ProcessBlock& block, int64_t blockStart);
    void fillContext(Steinberg::Vst::ProcessContext& context, int64_t blockStart) const;

    PluginHost& host;
    const MidiSong& song;
    int rate;
    int blockSize;
    TempoMap tempo;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> initial;
    std::vector<RenderedEvent> events;
    RenderStats counts;
};

} // namespace vxm::barvox::render
