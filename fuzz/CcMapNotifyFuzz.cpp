// The CC map message through the processor's notify, then a block that uses the map: a point
// on each id of the message must come out as exactly the MIDI message the map gives it.
#include "FuzzSupport.h"
#include "framework/core/MidiIds.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxProcessor.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <map>
#include <tuple>

using namespace Steinberg;
using mfk::fuzz::Bytes;
namespace host = mfk::host;

namespace
{

constexpr int32 kBlock = 256;
constexpr uint16_t kFirstCc = 22; // the processor's default, which no point here changes

struct Row
{
    uint8_t channel;
    uint16_t controller;
};

// (offset, type, channel, number, value, value2) of one output event.
using Out = std::tuple<int32, uint16, int, int, int, int>;

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What a point of value 1 on a MIDI target leaves the processor as; false when the drawbar
// engine takes the controller in instead of passing it.
bool expectedOut(int32 offset, const Row& row, Out& out, bool& wheel)
{
    if (row.controller == mfk::kThruPitchBend)
        out = {offset, Vst::Event::kLegacyMIDICCOutEvent, row.channel, Vst::kPitchBend, 127, 127};
    else if (row.controller == mfk::kThruChannelPressure)
        out = {offset, Vst::Event::kLegacyMIDICCOutEvent, row.channel, Vst::kAfterTouch, 127, 0};
    else
    {
        if (row.channel == 0 && row.controller == 1)
        {
            wheel = true;
            return false;
        }
        if (row.channel == 0 && row.controller >= kFirstCc &&
            row.controller < kFirstCc + vxm::barvox::kDrawbars)
            return false;
        out = {offset, Vst::Event::kLegacyMIDICCOutEvent, row.channel, row.controller, 127, 0};
    }
    return true;
}

struct Rig
{
    Rig() : processor(owned(new vxm::barvox::BarvoxProcessor)), block(kBlock)
    {
        FUZZ_CHECK(processor->initialize(&hostApp) == kResultOk);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, kBlock, 48000.0};
        FUZZ_CHECK(processor->setupProcessing(setup) == kResultOk);
        FUZZ_CHECK(processor->setActive(true) == kResultOk);
    }

    Vst::HostApplication hostApp;
    IPtr<vxm::barvox::BarvoxProcessor> processor;
    host::ProcessBlock block;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    const uint8_t variant = in.u8();
    const std::vector<uint8_t> rows = in.rest();

    // One processor for all inputs (a new one each time made the target slow); an empty map
    // staged first clears whatever map the input before left, unless this input's replaces it.
    static Rig rig;
    Vst::IAudioProcessor* processor = rig.processor;
    const std::vector<uint8_t> none;
    mfk::fuzz::BinaryMessage clear(mfk::kCcMapMessageId, mfk::kCcMapRowsAttr, none);
    FUZZ_CHECK(rig.processor->notify(&clear) == kResultOk);

    // Variant 0 is a well-formed message; the others lack the id, the attribute or both.
    const bool rightId = variant % 4 != 1;
    const bool hasRows = variant % 4 != 2;
    mfk::fuzz::BinaryMessage message(rightId ? mfk::kCcMapMessageId : "mfk.other",
                                     hasRows ? mfk::kCcMapRowsAttr : "other", rows);
    const tresult notified = rig.processor->notify(variant % 4 == 3 ? nullptr : &message);
    const bool staged = variant % 4 == 0;
    FUZZ_CHECK((notified == kResultOk) == staged);

    // The map as the processor must have taken it.
    std::map<uint32_t, Row> map;
    std::vector<uint32_t> ids;
    for (size_t r = 0; r + 8 <= rows.size(); r += 8)
    {
        const uint32_t id = le32(&rows[r]);
        const Row row{rows[r + 4], static_cast<uint16_t>(rows[r + 6] | rows[r + 7] << 8)};
        if (std::find(ids.begin(), ids.end(), id) == ids.end() && ids.size() < 256)
            ids.push_back(id);
        if (staged && r / 8 < mfk::kMaxCcMapRows && row.channel <= 15 &&
            row.controller <= mfk::kThruPitchBend && map.count(id) == 0)
            map[id] = row;
    }

    host::ProcessBlock& block = rig.block;
    block.inParams.clear();
    block.inEvents.clear();
    std::vector<Out> expected;
    bool wheel = false;
    for (size_t k = 0; k < ids.size(); ++k)
    {
        const uint32_t id = ids[k];
        // The engine's own parameters would change what the engine passes; they stay out.
        if (vxm::barvox::findParam(id) && !mfk::isThruParam(id) && map.count(id) == 0)
            continue;
        const int32 offset = static_cast<int32>(k * 7 % kBlock);
        block.inParams.add(id, offset, 1.0);
        Row row{};
        if (mfk::isThruParam(id))
            row = {mfk::paramChannel(id), mfk::paramNumber(id)};
        else if (map.count(id))
            row = map[id];
        else
            continue; // an id nobody knows: dropped
        Out out;
        if (expectedOut(offset, row, out, wheel))
            expected.push_back(out);
    }

    FUZZ_CHECK(processor->process(block.prepare(kBlock)) == kResultOk);
    std::vector<Out> got;
    for (const auto& e : block.outEvents.events())
    {
        FUZZ_CHECK(e.sampleOffset >= 0 && e.sampleOffset < kBlock);
        if (e.type != Vst::Event::kLegacyMIDICCOutEvent)
        {
            got.emplace_back(e.sampleOffset, e.type, -1, -1, -1, -1);
            continue;
        }
        const auto& cc = e.midiCCOut;
        const bool drawbar = cc.channel == 0 && cc.controlNumber >= kFirstCc &&
                             cc.controlNumber < kFirstCc + vxm::barvox::kDrawbars;
        if (wheel && drawbar)
            continue; // the crossfade a wheel row set off
        got.emplace_back(e.sampleOffset, e.type, cc.channel, cc.controlNumber, cc.value, cc.value2);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    FUZZ_CHECK(got == expected);
    return 0;
}
