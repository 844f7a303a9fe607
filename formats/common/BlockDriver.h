// One period of a face's real-time thread through the processor, as a VST 3 host runs a block:
// the period's MIDI input as (frame, bytes) turned into events and points of the parameters the
// controller's MIDI mapping names, the face's own parameter changes beside them, silent stereo
// audio of the period's length, process, and the output read back as MIDI (frame, bytes) and as
// output parameter values. Everything is made at construction: begin, add, process and the
// output walks allocate nothing, lock nothing and never wait.
#pragma once

#include "formats/common/FixedLists.h"
#include "formats/common/Instance.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mfk::format
{

class BlockDriver
{
public:
    // The processor's own intake takes at most this many of each in one block.
    static constexpr size_t kMaxEvents = 4096;
    static constexpr size_t kMaxPoints = 4096;
    static constexpr size_t kMaxOutputParams = 64;

    // The processor must be set up for at most maxFrames (Instance::start).
    BlockDriver(Steinberg::Vst::IAudioProcessor* processor, Steinberg::int32 maxFrames,
                double sampleRate);
    BlockDriver(const BlockDriver&) = delete;
    BlockDriver& operator=(const BlockDriver&) = delete;

    // Main thread: the mapping the next period uses (handed over without a lock; waits only
    // for a period that is copying the previous one).
    void setMidiMap(const MidiMap& map);

    // Real-time thread, in this order each period.
    void begin(Steinberg::int32 frames) noexcept;
    // One MIDI message at a frame of the period; false when the processor gets nothing of it
    // (a message hosts do not hand on, a controller without a mapped parameter, full lists).
    bool addMidi(Steinberg::int32 frame, const uint8_t* bytes, size_t size) noexcept;
    // A point of a parameter at a frame; false when the lists are full.
    bool addParam(Steinberg::Vst::ParamID id, Steinberg::int32 frame, double normalized) noexcept;
    // Holds the sample rate and, as continuous time, the frames run so far; the face sets the
    // transport's state, position and tempo where it knows them.
    Steinberg::Vst::ProcessContext& context() noexcept { return processContext; }
    Steinberg::tresult process() noexcept;

    // Main thread: a face's own list that takes the processor's output events as they are
    // made (into its output buffer, say), instead of the driver's; null for the driver's.
    void setMidiOut(Steinberg::Vst::IEventList* list) noexcept
    {
        data.outputEvents = list ? list : &outMidi;
    }

    // The period's output, in the processor's order (by frame), when no list of the face's own
    // takes it.
    template <class F> void forEachMidiOut(F&& f) const
    {
        for (size_t i = 0; i < outMidi.size(); ++i)
        {
            const MidiOutList::Message& m = outMidi[i];
            f(m.frame, static_cast<const uint8_t*>(m.bytes), static_cast<size_t>(m.size));
        }
    }
    // The last value of each output parameter the processor reported in the period.
    template <class F> void forEachOutputParam(F&& f) const { outParams.forEachLast(f); }

    // Messages left out since construction because the lists were full (any thread).
    size_t dropped() const { return droppedCount.load(std::memory_order_relaxed); }

private:
    void takeStagedMap() noexcept;

    Steinberg::Vst::IAudioProcessor* processor;
    Steinberg::int32 maxFrames;
    FixedEventList inEvents{kMaxEvents};
    MidiOutList outMidi{kMaxEvents};
    FixedParameterChanges inParams{kMaxPoints, kMaxPoints}, outParams{kMaxOutputParams, 256};
    std::vector<float> silence; // two channels of maxFrames, in and out
    float* inChannels[2];
    float* outChannels[2];
    Steinberg::Vst::AudioBusBuffers inBus{}, outBus{};
    Steinberg::Vst::ProcessContext processContext{};
    Steinberg::Vst::ProcessData data{};
    Steinberg::int64 framesRun = 0;

    MidiMap activeMap;
    MidiMap stagedMap;
    enum : uint8_t
    {
        Idle,
        Writing,
        Staged,
        Applying,
    };
    std::atomic<uint8_t> mapState{Idle};
    std::atomic<size_t> droppedCount{0};
};

} // namespace mfk::format
