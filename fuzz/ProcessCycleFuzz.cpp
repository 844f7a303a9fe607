// Whole process cycles from the fuzzer's bytes: blocks with events of every kind and parameter
// changes with any ids, offsets and values, block sizes from 0 to past the set-up maximum,
// both sample sizes, and set-up, activation, state changes, edits of the settings and Learn by
// message between the blocks. A quarter of the inputs instead drive only what a model of the
// crossfade follows too, and the drawbar controllers sent must be the model's.
#include "FuzzSupport.h"
#include "framework/core/EditMessage.h"
#include "framework/core/MidiIds.h"
#include "framework/processor/EventQueues.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxProcessor.h"
#include "product/BarvoxSettings.h"
#include "product/MorphLearn.h"
#include "tests/processor/CrossfadeModel.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Steinberg;
using mfk::fuzz::Bytes;
namespace host = mfk::host;

namespace
{

constexpr int32 kCapacity = 8192; // the host's buffers; the set-up maximum may be below

host::ProcessBlock& block()
{
    static host::ProcessBlock b(kCapacity);
    return b;
}

int32 pickSize(Bytes& in, int32 maxSamples)
{
    switch (in.u8() % 6)
    {
    case 0:
        return 0;
    case 1:
        return maxSamples;
    case 2:
        return 1 + in.u16() % kCapacity; // may pass the set-up maximum
    case 3:
        return -static_cast<int32>(in.u8()) - 1;
    default:
        return 1 + in.u8() % (maxSamples > 0 ? maxSamples : 1);
    }
}

int32 pickOffset(Bytes& in, int32 numSamples)
{
    const uint8_t how = in.u8();
    if (how < 16)
        return static_cast<int32>(in.u32()); // anything at all
    return numSamples > 0 ? static_cast<int32>(in.u16() % numSamples) : 0;
}

Vst::ParamID pickId(Bytes& in)
{
    const uint8_t how = in.u8();
    if (how < 88)
        return vxm::barvox::kParams[how % vxm::barvox::kParams.size()].id;
    if (how < 96)
        return vxm::barvox::kSettings[how % vxm::barvox::kSettings.size()].id;
    if (how < 192)
        return mfk::kThruParamBase + in.u16() % (mfk::kThruParamEnd - mfk::kThruParamBase);
    if (how < 224)
        return mfk::kCatchParamBase + in.u8();
    return in.u32();
}

double pickValue(Bytes& in)
{
    const uint8_t how = in.u8();
    if (how < 8)
        return in.f64(); // NaN, infinities, anything
    return (how - 8) / 247.0;
}

void addEvents(Bytes& in, host::EventList& events, int32 numSamples)
{
    const int n = in.u8() % 48 == 47 ? 2000 + in.u8() * 16 : in.u8() % 48;
    for (int k = 0; k < n && !in.empty(); ++k)
    {
        Vst::Event e{};
        e.busIndex = in.u8() % 4 == 3 ? 1 : 0;
        e.sampleOffset = pickOffset(in, numSamples);
        const uint8_t kind = in.u8();
        const auto channel = static_cast<int16>(in.u8() < 240 ? in.u8() % 16 : in.u16());
        const auto pitch = static_cast<int16>(in.u8() < 240 ? in.u8() % 128 : in.u16());
        const float level = in.u8() < 16 ? in.f32() : in.u8() / 255.0f;
        switch (kind % 8)
        {
        case 0:
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn = {channel, pitch, 0.0f, level, 0, -1};
            break;
        case 1:
            e.type = Vst::Event::kNoteOffEvent;
            e.noteOff = {channel, pitch, level, -1, 0.0f};
            break;
        case 2:
            e.type = Vst::Event::kPolyPressureEvent;
            e.polyPressure = {channel, pitch, level, -1};
            break;
        case 3:
            e.type = Vst::Event::kLegacyMIDICCOutEvent;
            e.midiCCOut = {static_cast<uint8>(in.u8()), static_cast<int8>(channel),
                           static_cast<int8>(pitch), 0};
            break;
        case 4:
            e.type = Vst::Event::kDataEvent;
            e.data = {0, Vst::DataEvent::kMidiSysEx, nullptr};
            break;
        case 5:
            e.type = Vst::Event::kNoteExpressionValueEvent;
            e.noteExpressionValue = {static_cast<uint32>(in.u8()), -1, pickValue(in)};
            break;
        default:
            e.type = static_cast<uint16>(in.u16());
            break;
        }
        events.add(e);
    }
}

void addParams(Bytes& in, host::ParameterChanges& params, int32 numSamples)
{
    const int queues = in.u8() % 24;
    for (int q = 0; q < queues && !in.empty(); ++q)
    {
        const Vst::ParamID id = pickId(in);
        const int points = in.u8() % 8 == 7 ? 300 : in.u8() % 8;
        for (int p = 0; p < points; ++p)
            params.add(id, pickOffset(in, numSamples), pickValue(in));
    }
}

// A note or poly pressure the processor sends: MIDI's own ranges.
void checkNote(int16 channel, int16 pitch, float level)
{
    FUZZ_CHECK(channel >= 0 && channel < 16);
    FUZZ_CHECK(pitch >= 0 && pitch < 128);
    FUZZ_CHECK(level >= 0.0f && level <= 1.0f);
}

void checkOutput(host::ProcessBlock& b, int32 numSamples, Vst::SymbolicSampleSizes size)
{
    const auto& events = b.outEvents.events();
    FUZZ_CHECK(events.size() <= mfk::EventQueues::kEventCapacity);
    if (numSamples <= 0)
        FUZZ_CHECK(events.empty());
    for (const auto& e : events)
    {
        FUZZ_CHECK(e.sampleOffset >= 0 && e.sampleOffset < numSamples);
        FUZZ_CHECK(e.busIndex == 0);
        switch (e.type)
        {
        case Vst::Event::kNoteOnEvent:
            checkNote(e.noteOn.channel, e.noteOn.pitch, e.noteOn.velocity);
            break;
        case Vst::Event::kNoteOffEvent:
            checkNote(e.noteOff.channel, e.noteOff.pitch, e.noteOff.velocity);
            break;
        case Vst::Event::kPolyPressureEvent:
            checkNote(e.polyPressure.channel, e.polyPressure.pitch, e.polyPressure.pressure);
            break;
        case Vst::Event::kLegacyMIDICCOutEvent:
            FUZZ_CHECK(e.midiCCOut.channel >= 0 && e.midiCCOut.channel < 16);
            FUZZ_CHECK(e.midiCCOut.controlNumber <= Vst::kCtrlProgramChange);
            FUZZ_CHECK(e.midiCCOut.value >= 0 && e.midiCCOut.value2 >= 0);
            break;
        default:
            FUZZ_CHECK(false); // no other kind leaves the processor
        }
    }
    // Output parameters: only the "In" drawbars, inside the unit range.
    for (int32 q = 0; q < b.outParams.getParameterCount(); ++q)
    {
        Vst::IParamValueQueue* queue = b.outParams.getParameterData(q);
        FUZZ_CHECK(queue);
        const Vst::ParamID id = queue->getParameterId();
        FUZZ_CHECK(id >= vxm::barvox::kParamIn && id < vxm::barvox::kParamIn + 9);
        for (int32 p = 0; p < queue->getPointCount(); ++p)
        {
            int32 offset = -1;
            Vst::ParamValue value = -1;
            FUZZ_CHECK(queue->getPoint(p, offset, value) == kResultOk);
            FUZZ_CHECK(value >= 0.0 && value <= 1.0);
        }
    }
    // The audio passes untouched.
    if (size == Vst::kSample32)
        for (int ch = 0; ch < 2; ++ch)
            for (int32 s = 0; s < numSamples; ++s)
                FUZZ_CHECK(b.out(ch)[s] == b.in(ch)[s]);
}

void runBlock(Bytes& in, Vst::IAudioProcessor& processor, int32 maxSamples)
{
    auto& b = block();
    const int32 numSamples = pickSize(in, maxSamples);
    const auto size = in.u8() % 8 == 7 ? Vst::kSample64 : Vst::kSample32;
    b.inEvents.clear();
    b.inParams.clear();
    addEvents(in, b.inEvents, numSamples);
    addParams(in, b.inParams, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int32 s = 0; s < kCapacity && s < numSamples; ++s)
            b.in(ch)[s] = static_cast<float>((s * 31 + ch * 7) % 101) / 101.0f;

    Vst::ProcessData& data = b.prepare(numSamples, size);
    data.numSamples = numSamples; // negative counts too
    const uint8_t damage = in.u8();
    if (damage == 1)
        data.inputEvents = nullptr;
    else if (damage == 2)
        data.inputParameterChanges = nullptr;
    else if (damage == 3)
        data.outputEvents = nullptr;
    else if (damage == 4)
        data.outputParameterChanges = nullptr;
    else if (damage == 5)
        data.processContext = nullptr;
    const tresult r = processor.process(data);
    FUZZ_CHECK(r == kResultOk);
    if (data.outputEvents)
        checkOutput(b, numSamples, size);
}

using Model = mfk::test::CrossfadeModel;

// A change of a drawbar (kinds 6..11), the first controller (12) or a range start (13).
Model::Change pickChange(Bytes& in, uint8_t kind, int32 offset)
{
    if (kind <= 11)
        return {offset, (kind % 2 ? Model::kDrawbarB : Model::kDrawbarA) + in.u8() % 9,
                in.u8() % 9};
    if (kind == 12)
    {
        // Now and then the first controllers that skip the wheel or the numbers past 127.
        static constexpr int kFirsts[] = {0, 1, 22, 119, 122, 127};
        const uint8_t v = in.u8();
        return {offset, Model::kFirstCc, v < 128 ? v : kFirsts[v % 6]};
    }
    return {offset, Model::kRangeStart + in.u8() % 8, 1 + in.u8() % 127};
}

double normalized(const Model::Change& c)
{
    return mfk::normalizedFromPlain(*vxm::barvox::findParam(c.id), c.plain);
}

// One block the model follows: wheel messages, drawbar and setting changes, and around them
// notes and controllers that are no drawbar controller (other channels, or pressure and bend).
void runModelledBlock(Bytes& in, Vst::IAudioProcessor& processor, int32 maxSamples, Model& model,
                      int op)
{
    auto& b = block();
    const int32 numSamples = 1 + in.u16() % maxSamples;
    b.inEvents.clear();
    b.inParams.clear();
    std::vector<Model::Change> changes;
    std::vector<Model::Wheel> wheels;
    struct Point
    {
        int32 offset;
        Vst::ParamID id;
        double value;
    };
    std::vector<Point> points;
    const int items = in.u8() % 48;
    for (int k = 0; k < items && !in.empty(); ++k)
    {
        const uint8_t kind = in.u8() % 16;
        const auto offset = static_cast<int32>(in.u16() % numSamples);
        if (kind <= 5)
        {
            const int value = in.u8() & 0x7F;
            wheels.push_back({offset, value});
            points.push_back({offset, mfk::thruParamId(1, 0), value / 127.0});
        }
        else if (kind <= 13)
        {
            changes.push_back(pickChange(in, kind, offset));
            points.push_back({offset, changes.back().id, normalized(changes.back())});
        }
        else if (kind == 14)
        {
            const auto channel = static_cast<int16>(in.u8() % 16);
            const auto pitch = static_cast<int16>(in.u8() % 128);
            const float level = in.u8() / 255.0f;
            const uint8_t which = in.u8() % 3;
            if (which == 0)
                b.inEvents.noteOn(offset, channel, pitch, level);
            else if (which == 1)
                b.inEvents.noteOff(offset, channel, pitch, level);
            else
                b.inEvents.polyPressure(offset, channel, pitch, level);
        }
        else
        {
            const uint32_t channel = in.u8() % 16;
            const uint32_t number = channel == 0 ? mfk::kThruChannelPressure + in.u8() % 2
                                                 : in.u8() % mfk::kThruNumbers;
            points.push_back({offset, mfk::thruParamId(number, channel), in.u8() / 255.0});
        }
    }
    // A host's queues hold their points in time order.
    std::stable_sort(points.begin(), points.end(),
                     [](const Point& x, const Point& y) { return x.offset < y.offset; });
    for (const Point& p : points)
        b.inParams.add(p.id, p.offset, p.value);

    const std::vector<Model::Sent> expected = model.block(changes, wheels);
    Vst::ProcessData& data = b.prepare(numSamples, Vst::kSample32);
    FUZZ_CHECK(processor.process(data) == kResultOk);
    checkOutput(b, numSamples, Vst::kSample32);
    std::vector<Model::Sent> sent;
    for (const auto& e : b.outEvents.events())
        if (e.type == Vst::Event::kLegacyMIDICCOutEvent && e.midiCCOut.channel == 0 &&
            e.midiCCOut.controlNumber <= 127)
            sent.push_back({e.sampleOffset, e.midiCCOut.controlNumber, e.midiCCOut.value});
    if (sent != expected)
    {
        std::fprintf(stderr,
                     "op %d, block of %d samples: drawbar controllers differ from the model\n", op,
                     numSamples);
        const auto print = [](const char* name, const std::vector<Model::Sent>& list)
        {
            std::fprintf(stderr, "  %s", name);
            for (const Model::Sent& x : list)
                std::fprintf(stderr, " @%d %d=%d", x.offset, x.controller, x.value);
            std::fprintf(stderr, "\n");
        };
        print("model:", expected);
        print("sent: ", sent);
    }
    FUZZ_CHECK(sent == expected);
}

// Blocks the model follows, with activations (a new set-up now and then) and edits by message
// of the crossfade's parameters between them.
void runModelled(Bytes& in, vxm::barvox::BarvoxProcessor& processor, Vst::ProcessSetup& setup)
{
    Model model;
    for (int op = 0; op < 64 && !in.empty(); ++op)
    {
        switch (in.u8() % 8)
        {
        case 0:
            processor.setProcessing(false);
            processor.setActive(false);
            if (in.u8() % 2)
            {
                setup.maxSamplesPerBlock = 1 + in.u16() % 4096;
                FUZZ_CHECK(processor.setupProcessing(setup) == kResultOk);
            }
            FUZZ_CHECK(processor.setActive(true) == kResultOk);
            processor.setProcessing(true);
            model.forget();
            break;
        case 1:
        {
            const Model::Change edit = pickChange(in, static_cast<uint8_t>(6 + in.u8() % 8), 0);
            IPtr<Vst::IMessage> message = owned(new Vst::HostMessage);
            mfk::writeParamEdit(*message, edit.id, normalized(edit));
            FUZZ_CHECK(processor.notify(message) == kResultOk);
            model.change(edit.id, edit.plain); // nothing is sent before the next block
            break;
        }
        default:
            runModelledBlock(in, processor, setup.maxSamplesPerBlock, model, op);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    Vst::HostApplication hostApp;
    IPtr<vxm::barvox::BarvoxProcessor> processor = owned(new vxm::barvox::BarvoxProcessor);
    FUZZ_CHECK(processor->initialize(&hostApp) == kResultOk);

    // Both top bits set (the maximum block size does not read them) choose the modelled inputs.
    const uint16_t head = in.u16();
    int32 maxSamples = 1 + head % 2048;
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, maxSamples, 48000.0};
    FUZZ_CHECK(processor->setupProcessing(setup) == kResultOk);
    bool active = processor->setActive(true) == kResultOk;
    FUZZ_CHECK(active);
    processor->setProcessing(true);

    if (head >> 14 == 3)
    {
        runModelled(in, *processor, setup);
        processor->setProcessing(false);
        processor->setActive(false);
        processor->terminate();
        return 0;
    }

    for (int op = 0; op < 64 && !in.empty(); ++op)
    {
        switch (in.u8() % 10)
        {
        case 0:
        {
            // A new set-up, which a host makes while the processor is off.
            processor->setProcessing(false);
            processor->setActive(false);
            maxSamples = static_cast<int32>(in.u16() % 4097);
            setup.maxSamplesPerBlock = maxSamples;
            setup.sampleRate = in.u8() < 8 ? in.f64() : 8000.0 + in.u16() * 4;
            setup.symbolicSampleSize = in.u8() % 4 == 3 ? Vst::kSample64 : Vst::kSample32;
            processor->setupProcessing(setup);
            active = processor->setActive(true) == kResultOk;
            FUZZ_CHECK(active);
            processor->setProcessing(true);
            break;
        }
        case 1:
            active = !active;
            FUZZ_CHECK(processor->setActive(active) == kResultOk);
            break;
        case 2:
        {
            // A state, valid or not, while the blocks go on.
            const std::vector<uint8_t> state = in.take(in.u8());
            IPtr<host::FailingStream> stream = owned(mfk::fuzz::newStream(state, 0, 0));
            const tresult r = processor->setState(stream);
            FUZZ_CHECK(r == kResultOk || r == kResultFalse);
            break;
        }
        case 3:
        {
            const std::vector<uint8_t> rows = in.take(in.u8());
            mfk::fuzz::BinaryMessage message(mfk::kCcMapMessageId, mfk::kCcMapRowsAttr, rows);
            FUZZ_CHECK(processor->notify(&message) == kResultOk);
            break;
        }
        case 8:
        {
            // An edit by message: mostly the settings, any id and value now and then.
            IPtr<Vst::IMessage> message = owned(new Vst::HostMessage);
            const uint32_t id = in.u8() < 192 ? 140 + in.u8() % 6 : pickId(in);
            mfk::writeParamEdit(*message, id, pickValue(in));
            const tresult r = processor->notify(message);
            FUZZ_CHECK(r == kResultOk || r == kInvalidArgument || r == kResultFalse);
            break;
        }
        case 9:
        {
            IPtr<Vst::IMessage> message = owned(new Vst::HostMessage);
            message->setMessageID(vxm::barvox::kLearnMessageId);
            message->getAttributes()->setInt(vxm::barvox::kLearnActionAttr, in.u8() % 4);
            processor->notify(message);
            break;
        }
        default:
            runBlock(in, *processor, maxSamples);
            break;
        }
    }
    processor->setProcessing(false);
    processor->setActive(false);
    processor->terminate();
    return 0;
}
