// The product's audio processor: the modulation wheel crossfades two drawbar registrations into
// drawbar controllers, and drawbar controllers at the input are caught and reported.
#pragma once

#include "framework/processor/PluginBase.h"
#include "product/BarvoxParams.h"

#include <array>
#include <cstdint>

namespace vxm::barvox
{

class BarvoxProcessor : public mfk::PluginBase<BarvoxProcessor>
{
public:
    using Positions = std::array<int32_t, kDrawbars>;
    using Thresholds = std::array<int32_t, kRangeStarts>;

    BarvoxProcessor() noexcept;

    // The factory's create function: a new instance as its IAudioProcessor, null when out of
    // memory.
    static Steinberg::FUnknown* createInstance(void* context);

    // Hooks called by the framework.
    void applyParam(Steinberg::Vst::ParamID id, double value) noexcept;
    void resetOutputs() noexcept;
    void processEvents(mfk::EventQueues& events) noexcept;

    // Thresholds that rise strictly and leave every position at least one controller value.
    static Thresholds sanitizeRangeStarts(const Thresholds& raw) noexcept;
    void crossfade(int32_t sampleOffset, int32_t wheel) noexcept;
    int32_t ccValueForPosition(int32_t position) const noexcept;
    void catchDrawbar(int index, int value) noexcept;
    void publishIn(int index) noexcept;
    int positionForValue(int value) const noexcept;

private:
    void updateCcValues() noexcept;

    Positions drawbarsA;
    Positions drawbarsB;
    int32_t firstCc;
    Thresholds rangeStartsRaw;
    Thresholds rangeStarts;
    Positions lastSent;
    Positions inPositions;
    // Controller value of each position 0..8 under the current range starts; the crossfade
    // reads it for every drawbar of every wheel message.
    std::array<int32_t, kDrawbars> ccValues;
};

} // namespace vxm::barvox
