// Converts MIDI file time (pulses under a tempo map) to sample positions at a sample rate and
// back, exactly in integers so that a message keeps its pulse through a render; and the time
// signature in force at a pulse.
#pragma once

#include <cstdint>
#include <vector>

namespace vxm::barvox::render
{

struct TempoChange
{
    int64_t pulse;
    int64_t microsPerQuarter;
};

class TempoMap
{
public:
    // changes in ascending pulse order; a map that does not start at pulse 0 starts with
    // 120 beats per minute, as a MIDI file without a tempo event does.
    TempoMap(int64_t pulsesPerQuarter, int64_t sampleRate, std::vector<TempoChange> changes);

    // Nearest sample to the pulse.
    int64_t sampleAt(int64_t pulse) const;
    // Nearest pulse to the sample (never before the segment the sample lies in).
    int64_t pulseAt(int64_t sample) const;
    // Tempo in beats per minute at the sample.
    double tempoAt(int64_t sample) const;

private:
    struct Segment
    {
        int64_t pulse;
        int64_t microsPerQuarter;
        __int128 units; // pulses x microseconds per quarter from the start up to this segment
        int64_t sample;
    };
    const Segment& segmentForSample(int64_t sample) const;

    int64_t ppq;
    int64_t rate;
    std::vector<Segment> segments;
};

struct TimeSignature
{
    int64_t pulse;
    int numerator;
    int denominator;
};

class TimeSignatureMap
{
public:
    // changes in ascending pulse order; of several at one pulse the last counts.
    explicit TimeSignatureMap(std::vector<TimeSignature> changes) : changes(std::move(changes)) {}

    // The signature in force at the pulse; 4/4 before the first change, as in a file without one.
    TimeSignature at(int64_t pulse) const;

private:
    std::vector<TimeSignature> changes;
};

} // namespace vxm::barvox::render
