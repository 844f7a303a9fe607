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
    // Nine positions of four bits each, drawbar i in bits 4i..4i+3, so that one compare tells
    // which drawbars moved. A nibble of 0xF in lastSent: nothing sent yet.
    using PackedPositions = uint64_t;
    static constexpr PackedPositions kNoneSent = 0xFFFFFFFFF;

    void updateCcValues() noexcept;
    void updateSendable() noexcept;
    PackedPositions positionsFor(int32_t wheel) noexcept;
    PackedPositions withComputed(PackedPositions packed, int32_t wheel,
                                 uint32_t columns) const noexcept;
    void refreshPositions() noexcept;
    static PackedPositions withPosition(PackedPositions packed, int i, int32_t position) noexcept
    {
        const int shift = 4 * i;
        return (packed & ~(PackedPositions{0xF} << shift)) | static_cast<PackedPositions>(position)
                                                                 << shift;
    }
    static int32_t crossfaded(int32_t wheel, int32_t a, int32_t b) noexcept
    {
        return ((wheel * b + (127 - wheel) * a) * 2 + 127) / 254;
    }

    Positions drawbarsA;
    Positions drawbarsB;
    int32_t firstCc;
    Thresholds rangeStartsRaw;
    Thresholds rangeStarts;
    PackedPositions lastSent;
    Positions inPositions;
    // Controller value of each position 0..8 under the current range starts; the crossfade
    // reads it for every drawbar of every wheel message.
    std::array<int32_t, kDrawbars> ccValues;
    // Nibble masks of the drawbars whose controller can be sent (not above 127, not the wheel).
    PackedPositions sendable;
    // All drawbars' crossfaded positions for every wheel value, so that a wheel message costs a
    // lookup. A column whose registration changed is rebuilt at its next wheel message, at most
    // once a block; until then, and after a further change in the same block, it is computed.
    std::array<PackedPositions, 128> positionsAt;
    uint32_t stalePositions; // bit i: column i is out of date
    uint32_t rebuiltInBlock; // bit i: column i was rebuilt in this block already
};

} // namespace vxm::barvox
