// One block's MIDI and parameter input as a single time-ordered stream, the product's output
// queue, and the CC map handed over from the message thread. Fixed storage only: nothing here
// allocates, locks or waits on the audio thread.
#pragma once

#include "framework/core/MidiIds.h"
#include "framework/processor/IParamDispatcher.h"
#include "framework/processor/InputParam.h"
#include "framework/processor/MidiEvent.h"
#include "framework/processor/ParamChange.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfk
{

class EventQueues
{
public:
    static constexpr size_t kEventCapacity = 1024;
    static constexpr size_t kPanicReserve = 32; // last places, kept for messages that stop sound
    static constexpr size_t kParamChangeCapacity = 512;
    static constexpr size_t kMaxInputParams = 64;
    static constexpr int32_t kMaxHostEvents = 4096;
    static constexpr int32_t kMaxParamQueues = 4096;
    static constexpr int32_t kMaxParamPoints = 4096;
    static constexpr int kStageAttempts = 16;

    enum MapState : uint8_t
    {
        Idle = 0,
        Writing = 1,
        Staged = 2,
        Applying = 3,
    };

    EventQueues() noexcept;

    // Audio thread.
    void beginBlock(Steinberg::Vst::ProcessData& data, const InputParam* params, size_t count,
                    IParamDispatcher* dispatcher);
    bool nextEvent(MidiEvent& out);
    void pushOutput(const MidiEvent& event) noexcept;
    void endBlock(Steinberg::Vst::ProcessData& data);
    void runSampleless(Steinberg::Vst::ProcessData& data, const InputParam* params, size_t count,
                       IParamDispatcher* dispatcher);

    // Message thread.
    Steinberg::tresult handleCcMapMessage(Steinberg::Vst::IMessage* message) noexcept;
    bool stageCcMap(const CcMapRow* rows, size_t count) noexcept;

private:
    // How one parameter queue of the host is read.
    struct QueueTarget
    {
        bool midi;
        uint8_t channel;
        uint16_t controller; // 0..127 controller, 128 channel pressure, 129 pitch bend
        size_t paramIndex;
    };

    bool acceptEvent(uint64_t count, const MidiEvent& event) const noexcept;
    void readEvents(Steinberg::Vst::IEventList* list);
    void takeStagedMap() noexcept;
    void seedParams() noexcept;
    void readParamChanges(Steinberg::Vst::IParameterChanges* changes);
    bool targetOf(Steinberg::Vst::ParamID id, QueueTarget& target) const noexcept;
    void addMidiPoint(const QueueTarget& target, int32_t offset, double value) noexcept;
    void addParamPoint(size_t k, int32_t offset, double value) noexcept;
    void deliverDue(bool untilNextEvent);
    void writeOutputs(Steinberg::Vst::IEventList* list);

    MidiEvent inEvents[kEventCapacity];
    uint64_t inCount;
    MidiEvent outEvents[kEventCapacity];
    uint64_t outCount;
    uint64_t inReadIndex;
    int32_t blockSize;
    ParamChange paramChanges[kParamChangeCapacity];
    uint64_t paramCount, paramReadIndex;
    uint16_t paramSequence;
    const InputParam* params;
    uint64_t paramsCount; // entries of params
    IParamDispatcher* dispatcher;
    double previousValue[kMaxInputParams];
    double blockValue[kMaxInputParams];
    int32_t blockOffset[kMaxInputParams];
    uint64_t seededCount;
    const InputParam* seededList;
    CcMapRow activeRows[kMaxCcMapRows];
    uint64_t activeRowCount;
    CcMapRow stagedRows[kMaxCcMapRows];
    uint64_t stagedRowCount;
    std::atomic<uint8_t> mapState;
};

} // namespace mfk
