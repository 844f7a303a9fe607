// Pulse and sample positions through a tempo map.
#include "TempoMap.h"

#include <algorithm>

namespace vxm::barvox::render
{

namespace
{
constexpr int64_t kDefaultMicrosPerQuarter = 500000;
constexpr int64_t kMicrosPerSecond = 1000000;

// Rounded num / den for num >= 0, den > 0.
int64_t roundedDiv(__int128 num, __int128 den)
{
    return static_cast<int64_t>((num + den / 2) / den);
}
} // namespace

TempoMap::TempoMap(int64_t pulsesPerQuarter, int64_t sampleRate, std::vector<TempoChange> changes)
    : ppq(pulsesPerQuarter), rate(sampleRate)
{
    // A tempo of zero has no meaning and is skipped; it must not take the place of the opening
    // tempo, or the map would start later than pulse 0 (or be empty).
    changes.erase(std::remove_if(changes.begin(), changes.end(),
                                 [](const TempoChange& c) { return c.microsPerQuarter <= 0; }),
                  changes.end());
    if (changes.empty() || changes.front().pulse > 0)
        changes.insert(changes.begin(), {0, kDefaultMicrosPerQuarter});
    for (const TempoChange& c : changes)
    {
        if (!segments.empty() && segments.back().pulse == c.pulse)
        {
            segments.back().microsPerQuarter = c.microsPerQuarter; // the later one wins
            continue;
        }
        __int128 units = 0;
        if (!segments.empty())
        {
            const Segment& prev = segments.back();
            units =
                prev.units + static_cast<__int128>(c.pulse - prev.pulse) * prev.microsPerQuarter;
        }
        const __int128 den = static_cast<__int128>(ppq) * kMicrosPerSecond;
        segments.push_back({c.pulse, c.microsPerQuarter, units, roundedDiv(units * rate, den)});
    }
}

int64_t TempoMap::sampleAt(int64_t pulse) const
{
    auto next = std::upper_bound(segments.begin(), segments.end(), pulse,
                                 [](int64_t p, const Segment& s) { return p < s.pulse; });
    const Segment& s = *(next == segments.begin() ? next : next - 1);
    const __int128 units = s.units + static_cast<__int128>(pulse - s.pulse) * s.microsPerQuarter;
    return roundedDiv(units * rate, static_cast<__int128>(ppq) * kMicrosPerSecond);
}

const TempoMap::Segment& TempoMap::segmentForSample(int64_t sample) const
{
    auto next = std::upper_bound(segments.begin(), segments.end(), sample,
                                 [](int64_t v, const Segment& s) { return v < s.sample; });
    return *(next == segments.begin() ? next : next - 1);
}

int64_t TempoMap::pulseAt(int64_t sample) const
{
    const Segment& s = segmentForSample(sample);
    // sample x ppq x 1e6 / rate are the units at the sample; the rest of the way lies within
    // this segment's tempo.
    const __int128 num = static_cast<__int128>(sample) * ppq * kMicrosPerSecond - s.units * rate;
    const __int128 den = static_cast<__int128>(s.microsPerQuarter) * rate;
    return s.pulse + (num <= 0 ? 0 : roundedDiv(num, den));
}

double TempoMap::tempoAt(int64_t sample) const
{
    return 60.0 * kMicrosPerSecond / static_cast<double>(segmentForSample(sample).microsPerQuarter);
}

TimeSignature TimeSignatureMap::at(int64_t pulse) const
{
    auto after = std::upper_bound(changes.begin(), changes.end(), pulse,
                                  [](int64_t p, const TimeSignature& t) { return p < t.pulse; });
    return after == changes.begin() ? TimeSignature{0, 4, 4} : *(after - 1);
}

} // namespace vxm::barvox::render
