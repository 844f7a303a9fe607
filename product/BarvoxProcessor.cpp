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

constexpr int32_t kMaxCc = 127;
// A morph key no event has: the kind field holds no MIDI kind.
constexpr uint32_t kNoMorph = 0xFFu << 8;
constexpr BarvoxProcessor::Positions kDefaultA = {8, 8, 8, 0, 0, 0, 0, 0, 0};
constexpr BarvoxProcessor::Positions kDefaultB = {8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr BarvoxProcessor::Thresholds kDefaultRangeStarts = {1, 16, 32, 48, 64, 80, 96, 112};
constexpr BarvoxProcessor::Positions kNone = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr uint32_t kAllColumns = (1u << kDrawbars) - 1;

} // namespace

BarvoxProcessor::BarvoxProcessor() noexcept
    : PluginBase(kControllerUid), drawbarsA(kDefaultA), drawbarsB(kDefaultB), firstCc(22),
      rangeStartsRaw(kDefaultRangeStarts), rangeStarts(sanitizeRangeStarts(kDefaultRangeStarts)),
      lastSent(kNoneSent), inPositions(kNone), ccValues{}, sendable(0), positionsAt{},
      stalePositions(kAllColumns), rebuiltInBlock(0), morphCc(1), morphChannel(0),
      morphKey(0), weightOf{}, switchMode(false), sendEdits(false), invertedValues(false),
      lastMorph(0), morphSeen(false), sendingOpen(false), sendPending(false), pendingOffset(0),
      organChannel(0), inputCcs{kInputCcOrgans, kInputCcOrgans, kInputCcOrgans,
                                kInputCcOrgans, kInputCcOrgans, kInputCcOrgans,
                                kInputCcOrgans, kInputCcOrgans, kInputCcOrgans},
      inputChannelSetting(0), inputValues(kInputValuesAsOrgan),
      playCaught(false), caughtDrawbarOf{}, inputChannel(0), inputInverted(false)
{
    registerParams(kParams.data(), kParams.size());
    registerSettings(kSettings.data(), kSettings.size());
    updateWeights(false);
    updateCcValues();
    updateSendable();
    updateCatchMap();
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
        updateCatchMap();
    }
    else if (id >= kParamRangeStart && id < kParamRangeStart + kRangeStarts)
    {
        rangeStartsRaw[id - kParamRangeStart] = plain;
        rangeStarts = sanitizeRangeStarts(rangeStartsRaw);
        updateCcValues();
    }
}

void BarvoxProcessor::applySetting(Vst::ParamID id, int32_t plain) noexcept
{
    switch (id)
    {
    case kSettingMorphCc:
        if (plain == morphCc)
            return;
        morphCc = plain;
        updateSendable();
        break;
    case kSettingMorphChannel:
        if (plain - 1 == morphChannel)
            return;
        morphChannel = static_cast<uint8_t>(plain - 1);
        updateSendable();
        break;
    case kSettingMorphMode:
        if ((plain == kMorphSwitch) == switchMode)
            return;
        updateWeights(plain == kMorphSwitch);
        stalePositions = kAllColumns;
        break;
    case kSettingSendEdits:
        sendEdits = plain != 0;
        break;
    case kSettingDrawbarValues:
        if ((plain == kDrawbarValuesInverted) == invertedValues)
            return;
        // The organ holds values of the other direction, and a caught value means another
        // position now.
        invertedValues = plain == kDrawbarValuesInverted;
        updateCcValues();
        updateCatchMap();
        forgetSent();
        forgetCaught();
        break;
    case kSettingOrganChannel:
        if (plain - 1 == organChannel)
            return;
        // The organ's other manual has none of this one's drawbars.
        organChannel = static_cast<uint8_t>(plain - 1);
        updateSendable();
        updateCatchMap();
        forgetSent();
        break;
    case kSettingInputChannel:
        inputChannelSetting = plain;
        updateCatchMap();
        break;
    case kSettingInputValues:
        if (plain == inputValues)
            return;
        inputValues = plain;
        updateCatchMap();
        forgetCaught(); // a caught value meant another position
        break;
    case kSettingCaught:
        playCaught = plain == kCaughtPlay;
        break;
    default:
        if (id >= kSettingInputCc && id < kSettingInputCc + kDrawbars)
        {
            inputCcs[id - kSettingInputCc] = plain;
            updateCatchMap();
        }
        break;
    }
}

void BarvoxProcessor::updateWeights(bool switchTo) noexcept
{
    switchMode = switchTo;
    for (size_t w = 0; w < weightOf.size(); ++w)
        weightOf[w] = static_cast<uint8_t>(switchTo ? (w < 64 ? 0 : 127) : w);
}

void BarvoxProcessor::updateCcValues() noexcept
{
    ccValues[0] = 0;
    for (int p = 1; p < 8; ++p)
        ccValues[p] = (rangeStarts[p - 1] + rangeStarts[p] - 1) / 2;
    ccValues[8] = kMaxCc;
    if (invertedValues)
        for (int32_t& v : ccValues)
            v = kMaxCc - v;
}

// A drawbar on the morph controller would morph instead of being played, and one on a channel
// mode message would switch the organ's notes or modes off. A channel mode message never morphs.
void BarvoxProcessor::updateSendable() noexcept
{
    morphKey =
        mfk::isChannelModeController(morphCc)
            ? kNoMorph
            : eventKey(morphChannel, MidiKind::ControlChange, static_cast<uint16_t>(morphCc));
    sendable = 0;
    for (int i = 0; i < kDrawbars; ++i)
    {
        const int32_t cc = firstCc + i;
        if (cc < mfk::kFirstChannelModeController &&
            !(morphChannel == organChannel && cc == morphCc))
            sendable |= PackedPositions{0xF} << (4 * i);
    }
}

// The organ's own controllers on its channel unless a hardware drawbar controller's are set;
// a channel mode message is never caught.
void BarvoxProcessor::updateCatchMap() noexcept
{
    caughtDrawbarOf.fill(-1);
    for (int i = kDrawbars - 1; i >= 0; --i) // the first drawbar of a controller number wins
    {
        const int32_t cc = inputCcs[i] == kInputCcOrgans ? firstCc + i : inputCcs[i];
        if (cc >= 0 && cc < mfk::kFirstChannelModeController)
            caughtDrawbarOf[static_cast<size_t>(cc)] = static_cast<int8_t>(i);
    }
    inputChannel =
        inputChannelSetting == 0 ? organChannel : static_cast<uint8_t>(inputChannelSetting - 1);
    inputInverted =
        inputValues == kInputValuesAsOrgan ? invertedValues : inputValues == kInputValuesInverted;
}

void BarvoxProcessor::resetOutputs() noexcept
{
    forgetSent();
    forgetCaught();
}

void BarvoxProcessor::forgetCaught() noexcept
{
    inPositions = kNone;
    for (int i = 0; i < kDrawbars; ++i)
        publishIn(i);
}

void BarvoxProcessor::transportStarted() noexcept
{
    if (sendEdits)
        forgetSent();
}

// The morph message first: one compare of channel, kind and controller together.
inline void BarvoxProcessor::handleEvent(mfk::EventQueues& events, const MidiEvent& event) noexcept
{
    const bool morphs = eventKey(event.channel, event.kind, event.data1) == morphKey;
    // Edits go out before what follows them; a morph message at their offset sends them itself.
    if (sendPending && !(morphs && event.sampleOffset == pendingOffset))
        flushEdits();
    if (morphs)
    {
        sendPending = false;
        morphSeen = true;
        crossfade(event.sampleOffset, event.data2);
        return;
    }
    if (event.kind == MidiKind::ControlChange && event.channel == inputChannel &&
        event.data1 < caughtDrawbarOf.size() && caughtDrawbarOf[event.data1] >= 0)
        catchDrawbar(caughtDrawbarOf[event.data1], event.data2, event.sampleOffset);
    else
        events.pushOutput(event);
}

// events is the base's own queue object; crossfade pushes into it directly.
void BarvoxProcessor::processEvents(mfk::EventQueues& events) noexcept
{
    rebuiltInBlock = 0;
    bool learning = learn.armed() || drawbarLearn.listening();
    sendingOpen = sendEdits;
    if (sendingOpen)
        editAt(0); // what moved since the last block: a reset, a state, a setting, an edit
    MidiEvent event;
    // While learning, each controller message may end it; the loop without that check is the
    // one nearly every block runs.
    while (learning && events.nextEvent(event))
    {
        if (event.kind == MidiKind::ControlChange && learn.armed() &&
            learns(event.data1, event.channel))
            learnFrom(event.data1, event.channel);
        else if (learnDrawbarFrom(event))
            continue;
        handleEvent(events, event);
        learning = learn.armed() || drawbarLearn.listening();
    }
    while (events.nextEvent(event))
        handleEvent(events, event);
    flushEdits(); // the changes after the last event
    sendingOpen = false;
    organStatus.publish(lastSent, lastMorph, morphSeen);
}

void BarvoxProcessor::onParam(Vst::ParamID id, double value, int32 offset)
{
    settleEditsBefore(offset);
    PluginBase::onParam(id, value, offset);
    editAt(offset);
}

void BarvoxProcessor::onSetting(Vst::ParamID id, double value, int32 offset)
{
    settleEditsBefore(offset);
    PluginBase::onSetting(id, value, offset);
    editAt(offset);
}

// The earlier offset's edits go out as they were, before this change applies.
void BarvoxProcessor::settleEditsBefore(int32_t offset) noexcept
{
    if (sendPending && offset != pendingOffset)
        flushEdits();
}

void BarvoxProcessor::editAt(int32_t offset) noexcept
{
    if (!sendingOpen)
        return;
    settleEditsBefore(offset);
    sendPending = true;
    pendingOffset = offset;
}

void BarvoxProcessor::flushEdits() noexcept
{
    if (!sendPending)
        return;
    sendPending = false;
    crossfade(pendingOffset, lastMorph);
}

// Any controller message but a drawbar controller and the channel mode messages.
bool BarvoxProcessor::learns(int32_t cc, uint8_t channel) const noexcept
{
    const bool morphs = cc == morphCc && channel == morphChannel;
    const bool drawbar = channel == inputChannel && cc >= 0 &&
                         cc < static_cast<int32_t>(caughtDrawbarOf.size()) &&
                         caughtDrawbarOf[static_cast<size_t>(cc)] >= 0;
    return !mfk::isChannelModeController(cc) && (morphs || !drawbar);
}

// Any controller message that does not morph, on any channel until the first is learned.
bool BarvoxProcessor::learnsDrawbar(const MidiEvent& event) const noexcept
{
    return event.kind == MidiKind::ControlChange && !mfk::isChannelModeController(event.data1) &&
           eventKey(event.channel, event.kind, event.data1) != morphKey;
}

bool BarvoxProcessor::learnDrawbarFrom(const MidiEvent& event) noexcept
{
    if (!drawbarLearn.listening() || !learnsDrawbar(event))
        return false;
    int drawbar = -1;
    const DrawbarLearn::Outcome outcome = drawbarLearn.take(event.data1, event.channel, drawbar);
    if (outcome == DrawbarLearn::kIgnored)
        return false;
    if (outcome == DrawbarLearn::kTaken)
    {
        inputCcs[drawbar] = event.data1;
        inputChannelSetting = event.channel + 1;
        updateCatchMap();
        // The state saved from now on holds them; the controller hears of them when it asks.
        settings.storeById(kSettingInputCc + static_cast<uint32_t>(drawbar), event.data1);
        settings.storeById(kSettingInputChannel, inputChannelSetting);
    }
    return true; // a drawbar being learned or moved again: used up
}

void BarvoxProcessor::learnFrom(int32_t cc, uint8_t channel) noexcept
{
    if (!learn.finish(cc, channel + 1))
        return; // cancelled since the block began
    // What was sent and caught stays true: only the controller that morphs is another.
    morphCc = cc;
    morphChannel = channel;
    updateSendable();
    // The state saved from now on holds it; the controller hears of it when it asks.
    settings.storeById(kSettingMorphCc, cc);
    settings.storeById(kSettingMorphChannel, channel + 1);
}

tresult PLUGIN_API BarvoxProcessor::notify(Vst::IMessage* message)
{
    if (isOrganQuery(message))
    {
        const OrganStatus status = organStatus.read();
        sendToController([&](Vst::IMessage* m) { return makeOrganStatusMessage(m, status); });
        return kResultOk;
    }
    if (const int64_t learnDrawbars = learnActionOf(message, kDrawbarLearnMessageId);
        learnDrawbars >= 0)
    {
        if (learnDrawbars == kLearnStart)
            drawbarLearn.arm();
        else if (learnDrawbars == kLearnCancel)
            drawbarLearn.cancel();
        const LearnedDrawbars progress = drawbarLearn.progress();
        sendToController([&](Vst::IMessage* m) { return makeDrawbarsLearnedMessage(m, progress); });
        return kResultOk;
    }
    const int64_t action = learnActionOf(message);
    if (action < 0)
        return PluginBase::notify(message);
    LearnedController learned{};
    bool unreported = false;
    if (action == kLearnStart)
        unreported = learn.arm(learned);
    else if (action == kLearnCancel)
        unreported = learn.cancel(learned);
    else
        unreported = learn.takeLearned(learned);
    if (unreported)
        sendToController([&](Vst::IMessage* m) { return makeLearnedMessage(m, learned); });
    return kResultOk;
}

template <class Make> void BarvoxProcessor::sendToController(Make&& make)
{
    try
    {
        IPtr<Vst::IMessage> message = owned(allocateMessage());
        if (make(message.get()))
            sendMessage(message);
    }
    catch (...)
    {
        // The controller shows what it knew until it asks again or the next state reaches it.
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
    lastMorph = std::clamp(wheel, 0, 127);
    const PackedPositions now = positionsFor(lastMorph);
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
    queues.pushControllers(sampleOffset, organChannel, controllers, values, count);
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
            packed = withPosition(packed, i, morphed(wheel, drawbarsA[i], drawbarsB[i]));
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
            packed = withPosition(packed, i, morphed(w, drawbarsA[i], drawbarsB[i]));
        }
    }
    stalePositions &= ~due;
    rebuiltInBlock |= due;
}

int32_t BarvoxProcessor::ccValueForPosition(int32_t position) const noexcept
{
    return ccValues[static_cast<size_t>(std::clamp(position, 0, 8))];
}

void BarvoxProcessor::catchDrawbar(int index, int value, int32_t sampleOffset) noexcept
{
    if (index < 0 || index >= kDrawbars)
        return;
    const int position = positionForValue(value);
    inPositions[index] = position;
    publishIn(index);
    // Played: the organ's controller gets the middle of the position's range, and the next morph
    // message starts from there.
    const PackedPositions nibble = PackedPositions{0xF} << (4 * index);
    if (!playCaught || !(sendable & nibble))
        return;
    lastSent = withPosition(lastSent, index, position);
    const auto cc = static_cast<uint8_t>(firstCc + index);
    const auto v = static_cast<uint8_t>(ccValues[static_cast<size_t>(position)]);
    queues.pushControllers(sampleOffset, organChannel, &cc, &v, 1);
}

void BarvoxProcessor::publishIn(int index) noexcept
{
    const mfk::ParamDef* row = findParam(kParamIn + index);
    if (row)
        publishOutputParam(kParamIn + index, mfk::normalizedFromPlain(*row, inPositions[index]));
}

// The inverse of ccValueForPosition, in the input's direction.
int BarvoxProcessor::positionForValue(int value) const noexcept
{
    if (inputInverted)
        value = kMaxCc - value;
    int position = 0;
    for (int32_t start : rangeStarts)
        position += start <= value ? 1 : 0;
    return position;
}

} // namespace vxm::barvox
