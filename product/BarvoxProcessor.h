// The product's audio processor: the morph controller (the modulation wheel unless set or
// learned otherwise) crossfades or switches two drawbar registrations into drawbar controllers
// on the organ's channel, and drawbar controllers at the input (the organ's own, or a hardware
// drawbar controller's) are caught, reported and, when asked, played on the organ at once.
#pragma once

#include "framework/processor/PluginBase.h"
#include "product/BarvoxParams.h"
#include "product/DrawbarLearn.h"
#include "product/MorphLearn.h"
#include "product/OrganStatus.h"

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
    // A setting forgets what was sent only where the organ needs the values again, and what was
    // caught only where its meaning changed; its old value again changes nothing.
    void applySetting(Steinberg::Vst::ParamID id, int32_t plain) noexcept;
    void resetOutputs() noexcept;
    // With "Send edits at once", playback from a stop sends the whole registration again.
    void transportStarted() noexcept;
    void processEvents(mfk::EventQueues& events) noexcept;

    // With "Send edits at once" the values delivered inside the event stage send what they move
    // at their own offset, once all the changes at that offset are in.
    void onParam(Steinberg::Vst::ParamID id, double value, Steinberg::int32 offset) override;
    void onSetting(Steinberg::Vst::ParamID id, double value, Steinberg::int32 offset) override;

    // IConnectionPoint: the learn messages; everything else goes to the base.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    // Thresholds that rise strictly and leave every position at least one controller value.
    static Thresholds sanitizeRangeStarts(const Thresholds& raw) noexcept;
    // Sends, at sampleOffset, the drawbars whose position at this morph value differs from the
    // one sent last (a crossfade or, in switch mode, one of the manuals); the value becomes the
    // last morph value.
    void crossfade(int32_t sampleOffset, int32_t wheel) noexcept;
    int32_t ccValueForPosition(int32_t position) const noexcept;
    void catchDrawbar(int index, int value, int32_t sampleOffset = 0) noexcept;
    void publishIn(int index) noexcept;
    int positionForValue(int value) const noexcept;

private:
    // Nine positions of four bits each, drawbar i in bits 4i..4i+3, so that one compare tells
    // which drawbars moved. A nibble of 0xF in lastSent: nothing sent yet.
    using PackedPositions = uint64_t;
    static constexpr PackedPositions kNoneSent = 0xFFFFFFFFF;

    void forgetSent() noexcept { lastSent = kNoneSent; }
    void forgetCaught() noexcept;
    // "Send edits at once": a change at offset; what it moves goes out once the changes at that
    // offset are all applied, or with a morph message there.
    void editAt(int32_t offset) noexcept;
    void settleEditsBefore(int32_t offset) noexcept;
    void flushEdits() noexcept;
    void updateWeights(bool switchTo) noexcept;
    void updateCcValues() noexcept;
    void updateSendable() noexcept;
    void updateCatchMap() noexcept;
    bool learnsDrawbar(const mfk::MidiEvent& event) const noexcept;
    // True when the event was taken by Learn drawbars.
    bool learnDrawbarFrom(const mfk::MidiEvent& event) noexcept;
    void handleEvent(mfk::EventQueues& events, const mfk::MidiEvent& event) noexcept;
    static uint32_t eventKey(uint8_t channel, mfk::MidiKind kind, uint16_t data1) noexcept
    {
        return channel | static_cast<uint32_t>(kind) << 8 | static_cast<uint32_t>(data1) << 16;
    }
    // By value, so that the event stays in registers in the loop that does not learn.
    bool learns(int32_t cc, uint8_t channel) const noexcept;
    void learnFrom(int32_t cc, uint8_t channel) noexcept;
    // A message to the controller from the message thread: make fills the allocated one, or
    // gives null.
    template <class Make> void sendToController(Make&& make);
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
    // The weighted mean of the two positions, rounded half up, at the morph value's weight.
    int32_t morphed(int32_t wheel, int32_t a, int32_t b) const noexcept
    {
        const int32_t w = weightOf[static_cast<size_t>(wheel)];
        return ((w * b + (127 - w) * a) * 2 + 127) / 254;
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
    // Nibble masks of the drawbars whose controller can be sent (not above 127, not the morph
    // controller on MIDI channel 1).
    PackedPositions sendable;
    // All drawbars' crossfaded positions for every wheel value, so that a wheel message costs a
    // lookup. A column whose registration changed is rebuilt at its next wheel message, at most
    // once a block; until then, and after a further change in the same block, it is computed.
    std::array<PackedPositions, 128> positionsAt;
    uint32_t stalePositions; // bit i: column i is out of date
    uint32_t rebuiltInBlock; // bit i: column i was rebuilt in this block already

    // The settings outside the host parameters, as the engine uses them.
    int32_t morphCc;
    uint8_t morphChannel; // 0-based
    uint32_t morphKey;    // eventKey of a morph message: one compare finds it
    // Manual B's weight 0..127 at each morph value: the value itself, or in switch mode 0 up to
    // 63 and 127 from 64; a table, so that the mode costs nothing where positions are made.
    std::array<uint8_t, 128> weightOf;
    bool switchMode;
    bool sendEdits;
    bool invertedValues;
    int32_t lastMorph; // the last morph value, 0 before the first
    bool morphSeen;    // a morph message arrived
    bool sendingOpen;  // inside the event stage with "Send edits at once" on
    bool sendPending;  // edits at pendingOffset not sent yet
    int32_t pendingOffset;
    MorphLearn learn;

    // Where drawbars are sent and caught.
    uint8_t organChannel;                    // 0-based
    std::array<int32_t, kDrawbars> inputCcs; // as set: kInputCcOrgans for the organ's own
    int32_t inputChannelSetting;             // 1..16, or 0 for the organ channel
    int32_t inputValues;                     // kInputValues...
    bool playCaught;
    // The drawbar a controller number on the input channel is caught for, or -1.
    std::array<int8_t, 128> caughtDrawbarOf;
    uint8_t inputChannel;
    bool inputInverted;
    DrawbarLearn drawbarLearn;
    OrganStatusWord organStatus;
};

} // namespace vxm::barvox
