#include "product/BarvoxProcessor.h"

#include "product/BarvoxIds.h"
#include "product/BarvoxSettings.h"

#include <algorithm>
#include <new>

namespace vxm::barvox
{

using namespace Steinberg;
using mfk::MidiEvent;
using mfk::MidiKind;

namespace
{

constexpr int32_t kWheelCc = 1;
constexpr int32_t kMaxCc = 127;
constexpr BarvoxProcessor::Positions kDefaultA = {8, 8, 8, 0, 0, 0, 0, 0, 0};
constexpr BarvoxProcessor::Positions kDefaultB = {8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr BarvoxProcessor::Thresholds kDefaultRangeStarts = {1, 16, 32, 48, 64, 80, 96, 112};
constexpr BarvoxProcessor::Positions kNone = {-1, -1, -1, -1, -1, -1, -1, -1, -1};

} // namespace

BarvoxProcessor::BarvoxProcessor() noexcept
    : PluginBase(kControllerUid), drawbarsA(kDefaultA), drawbarsB(kDefaultB), firstCc(22),
      rangeStartsRaw(kDefaultRangeStarts), rangeStarts(sanitizeRangeStarts(kDefaultRangeStarts)),
      lastSent(kNoneSent), inPositions(kNone), ccValues{}, sendable(0), positionsAt{},
      stalePositions((1u << kDrawbars) - 1), rebuiltInBlock(0)
{
    registerParams(kParams.data(), kParams.size());
    registerSettings(kSettings.data(), kSettings.size());
    updateCcValues();
    updateSendable();
}

FUnknown* BarvoxProcessor::createInstance(void* /*context*/)
{
    auto* processor = new (std::nothrow) BarvoxProcessor;
    return processor ? static_cast<Vst::IAudioProcessor*>(processor) : nullptr;
}

void BarvoxProcessor::applyParam(Vst::ParamID id, double value) noexcept
{
    const mfk::ParamDef* row = findParam(id);
    if (!row)
        return;
    const int32_t plain = mfk::plainFromNormalized(*row, value);
    if (id >= kParamDrawbarA && id < kParamDrawbarA + kDrawbars)
    {
        drawbarsA[id - kParamDrawbarA] = plain;
        stalePositions |= 1u << (id - kParamDrawbarA);
    }
    else if (id >= kParamDrawbarB && id < kParamDrawbarB + kDrawbars)
    {
        drawbarsB[id - kParamDrawbarB] = plain;
        stalePositions |= 1u << (id - kParamDrawbarB);
    }
    else if (id == kParamFirstCc)
    {
        firstCc = plain;
        updateSendable();
    }
    else if (id >= kParamRangeStart && id < kParamRangeStart + kRangeStarts)
    {
        rangeStartsRaw[id - kParamRangeStart] = plain;
        rangeStarts = sanitizeRangeStarts(rangeStartsRaw);
        updateCcValues();
    }
}

void BarvoxProcessor::updateCcValues() noexcept
{
    ccValues[0] = 0;
    for (int p = 1; p < 8; ++p)
        ccValues[p] = (rangeStarts[p - 1] + rangeStarts[p] - 1) / 2;
    ccValues[8] = kMaxCc;
}

void BarvoxProcessor::updateSendable() noexcept
{
    sendable = 0;
    for (int i = 0; i < kDrawbars; ++i)
    {
        const int32_t cc = firstCc + i;
        if (cc <= kMaxCc && cc != kWheelCc)
            sendable |= PackedPositions{0xF} << (4 * i);
    }
}

void BarvoxProcessor::resetOutputs() noexcept
{
    lastSent = kNoneSent;
    inPositions = kNone;
    for (int i = 0; i < kDrawbars; ++i)
        publishIn(i);
}

// events is the base's own queue object; crossfade pushes into it directly.
void BarvoxProcessor::processEvents(mfk::EventQueues& events) noexcept
{
    rebuiltInBlock = 0;
    MidiEvent event;
    while (events.nextEvent(event))
    {
        if (event.kind != MidiKind::ControlChange || event.channel != 0)
        {
            events.pushOutput(event);
            continue;
        }
        const int32_t cc = event.data1;
        const int32_t index = cc - firstCc;
        if (cc == kWheelCc)
            crossfade(event.sampleOffset, event.data2);
        else if (index >= 0 && index < kDrawbars && cc <= kMaxCc)
            catchDrawbar(index, event.data2);
        else
            events.pushOutput(event);
    }
}

BarvoxProcessor::Thresholds BarvoxProcessor::sanitizeRangeStarts(const Thresholds& raw) noexcept
{
    Thresholds s{};
    s[0] = raw[0] < 1 ? 1 : (raw[0] > 120 ? 120 : raw[0]);
    for (int j = 1; j < kRangeStarts - 1; ++j)
        s[j] = raw[j] >= s[j - 1] + 1 ? std::min(raw[j], 120 + j) : s[j - 1] + 1;
    s[7] = raw[7] < s[6] + 1 ? s[6] + 1 : std::min(raw[7], kMaxCc);
    return s;
}

void BarvoxProcessor::crossfade(int32_t sampleOffset, int32_t wheel) noexcept
{
    const PackedPositions now = positionsFor(std::clamp(wheel, 0, 127));
    const PackedPositions changed = (now ^ lastSent) & sendable;
    if (changed == 0)
        return;
    uint8_t controllers[kDrawbars];
    uint8_t values[kDrawbars];
    size_t count = 0;
    const int32_t first = firstCc; // the byte stores below would reload a member
    for (int i = 0; i < kDrawbars; ++i)
    {
        if ((changed >> (4 * i) & 0xF) == 0)
            continue;
        controllers[count] = static_cast<uint8_t>(first + i);
        values[count] = static_cast<uint8_t>(ccValues[now >> (4 * i) & 0xF]);
        ++count;
    }
    lastSent ^= changed;
    queues.pushControllers(sampleOffset, 0, controllers, values, count);
}

BarvoxProcessor::PackedPositions BarvoxProcessor::positionsFor(int32_t wheel) noexcept
{
    if (stalePositions != 0) // almost always clear: the call is paid only after a change
        refreshPositions();
    const PackedPositions table = positionsAt[static_cast<size_t>(wheel)];
    return stalePositions == 0 ? table : withComputed(table, wheel, stalePositions);
}

BarvoxProcessor::PackedPositions BarvoxProcessor::withComputed(PackedPositions packed,
                                                               int32_t wheel,
                                                               uint32_t columns) const noexcept
{
    for (int i = 0; i < kDrawbars; ++i)
        if (columns >> i & 1)
            packed = withPosition(packed, i, crossfaded(wheel, drawbarsA[i], drawbarsB[i]));
    return packed;
}

void BarvoxProcessor::refreshPositions() noexcept
{
    const uint32_t due = stalePositions & ~rebuiltInBlock;
    if (due == 0)
        return;
    for (int i = 0; i < kDrawbars; ++i)
    {
        if (!(due >> i & 1))
            continue;
        for (int32_t w = 0; w <= 127; ++w)
        {
            PackedPositions& packed = positionsAt[static_cast<size_t>(w)];
            packed = withPosition(packed, i, crossfaded(w, drawbarsA[i], drawbarsB[i]));
        }
    }
    stalePositions &= ~due;
    rebuiltInBlock |= due;
}

int32_t BarvoxProcessor::ccValueForPosition(int32_t position) const noexcept
{
    if (position <= 0)
        return 0;
    if (position >= 8)
        return kMaxCc;
    return ccValues[static_cast<size_t>(position)];
}

void BarvoxProcessor::catchDrawbar(int index, int value) noexcept
{
    if (index < 0 || index >= kDrawbars)
        return;
    inPositions[index] = positionForValue(value);
    publishIn(index);
}

void BarvoxProcessor::publishIn(int index) noexcept
{
    const mfk::ParamDef* row = findParam(kParamIn + index);
    if (row)
        publishOutputParam(kParamIn + index, mfk::normalizedFromPlain(*row, inPositions[index]));
}

int BarvoxProcessor::positionForValue(int value) const noexcept
{
    int position = 0;
    for (int32_t start : rangeStarts)
        position += start <= value ? 1 : 0;
    return position;
}

} // namespace vxm::barvox
