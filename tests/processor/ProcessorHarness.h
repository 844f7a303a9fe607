// A processor as a host holds it: created through its create function, initialized with a host
// context, set up and active, with one reusable block and helpers to read its output back.
#pragma once

#include "framework/core/EditMessage.h"
#include "host/HostKit.h"
#include "product/BarvoxProcessor.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <cmath>
#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

namespace mfk::test
{

// One output event, reduced to what the tests compare. Legacy CC events: a = controller,
// b = value, c = value2. Notes and poly pressure: a = pitch, b = velocity or pressure x 127.
struct OutEvent
{
    int32_t offset;
    int type;
    int channel;
    int a;
    int b;
    int c = 0;

    bool operator==(const OutEvent& o) const
    {
        return std::tie(offset, type, channel, a, b, c) ==
               std::tie(o.offset, o.type, o.channel, o.a, o.b, o.c);
    }
};

inline std::ostream& operator<<(std::ostream& os, const OutEvent& e)
{
    return os << "{@" << e.offset << " type " << e.type << " ch " << e.channel << " " << e.a << " "
              << e.b << " " << e.c << "}";
}

constexpr int kCc = Steinberg::Vst::Event::kLegacyMIDICCOutEvent;
constexpr int kNoteOn = Steinberg::Vst::Event::kNoteOnEvent;
constexpr int kNoteOff = Steinberg::Vst::Event::kNoteOffEvent;
constexpr int kPoly = Steinberg::Vst::Event::kPolyPressureEvent;

inline OutEvent cc(int32_t offset, int channel, int controller, int value, int value2 = 0)
{
    return {offset, kCc, channel, controller, value, value2};
}

inline std::vector<OutEvent> outputsOf(const host::EventList& list)
{
    using Steinberg::Vst::Event;
    std::vector<OutEvent> out;
    for (const Event& e : list.events())
    {
        switch (e.type)
        {
        case Event::kNoteOnEvent:
            out.push_back({e.sampleOffset, e.type, e.noteOn.channel, e.noteOn.pitch,
                           static_cast<int>(std::lround(e.noteOn.velocity * 127))});
            break;
        case Event::kNoteOffEvent:
            out.push_back({e.sampleOffset, e.type, e.noteOff.channel, e.noteOff.pitch,
                           static_cast<int>(std::lround(e.noteOff.velocity * 127))});
            break;
        case Event::kPolyPressureEvent:
            out.push_back({e.sampleOffset, e.type, e.polyPressure.channel, e.polyPressure.pitch,
                           static_cast<int>(std::lround(e.polyPressure.pressure * 127))});
            break;
        case Event::kLegacyMIDICCOutEvent:
            out.push_back({e.sampleOffset, e.type, e.midiCCOut.channel, e.midiCCOut.controlNumber,
                           e.midiCCOut.value, e.midiCCOut.value2});
            break;
        default:
            out.push_back({e.sampleOffset, e.type, -1, 0, 0});
        }
    }
    return out;
}

// The points a processor reported for one output parameter in a block.
inline std::vector<std::pair<Steinberg::int32, double>> pointsOf(host::ParameterChanges& changes,
                                                                 Steinberg::Vst::ParamID id)
{
    host::ParamValueQueue* q = changes.find(id);
    if (!q)
        return {};
    return q->points();
}

inline Steinberg::uint32 thru(Steinberg::uint32 number, Steinberg::uint32 channel)
{
    return 0x20000 + number * 16 + channel;
}

// Normalized value of a product parameter at a plain value.
inline double norm(Steinberg::Vst::ParamID id, double plain)
{
    return normalizedFromPlain(*vxm::barvox::findParam(id), plain);
}

// Makes host-side output storage large enough that the kit's lists do not grow inside
// process(): what a real host prepares before it starts the audio thread.
inline void warmHostOutputs(host::ProcessBlock& block)
{
    for (int i = 0; i < 2048; ++i)
        block.outEvents.noteOn(0, 0, 60, 1.f);
    for (Steinberg::Vst::ParamID id = 0; id < 64; ++id)
        for (int p = 0; p < 8; ++p)
            block.outParams.add(id, p, 0.5);
    block.outEvents.clear();
    block.outParams.clear();
}

template <class P> class Harness
{
public:
    explicit Harness(P* created, Steinberg::int32 maxSamples = 512) : block(maxSamples)
    {
        engine = created;
        processor = Steinberg::owned(static_cast<Steinberg::Vst::IAudioProcessor*>(created));
        component = Steinberg::FUnknownPtr<Steinberg::Vst::IComponent>(processor);
        connection = Steinberg::FUnknownPtr<Steinberg::Vst::IConnectionPoint>(processor);
        initResult = component->initialize(&host);
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           maxSamples, 48000.0};
        processor->setupProcessing(setup);
        component->setActive(true);
    }
    ~Harness()
    {
        component->setActive(false);
        component->terminate();
    }

    // Runs one block of numSamples with whatever the test put into block's inputs, then empties
    // the inputs for the next block. The outputs stay readable until the next run.
    Steinberg::tresult run(Steinberg::int32 numSamples = 512,
                           Steinberg::Vst::SymbolicSampleSizes size = Steinberg::Vst::kSample32)
    {
        Steinberg::Vst::ProcessData& data = block.prepare(numSamples, size);
        const Steinberg::tresult r = processor->process(data);
        block.inEvents.clear();
        block.inParams.clear();
        return r;
    }

    std::vector<OutEvent> outputs() const { return outputsOf(block.outEvents); }

    // Sends a CC-map message with the given raw bytes as "rows" through IConnectionPoint.
    Steinberg::tresult sendCcMap(const void* bytes, Steinberg::uint32 size)
    {
        Steinberg::IPtr<Steinberg::Vst::IMessage> msg =
            Steinberg::owned(new Steinberg::Vst::HostMessage);
        msg->setMessageID("mfk.cc.map");
        msg->getAttributes()->setBinary("rows", bytes, size);
        return connection->notify(msg);
    }

    // Sends an edit of a parameter or setting as the controller's message road does.
    Steinberg::tresult sendEdit(Steinberg::Vst::ParamID id, double normalized)
    {
        Steinberg::IPtr<Steinberg::Vst::IMessage> msg =
            Steinberg::owned(new Steinberg::Vst::HostMessage);
        msg->setMessageID(kParamEditMessageId);
        msg->getAttributes()->setInt(kParamEditIdAttr, id);
        msg->getAttributes()->setFloat(kParamEditValueAttr, normalized);
        return connection->notify(msg);
    }

    Steinberg::Vst::HostApplication host;
    host::ProcessBlock block;
    P* engine = nullptr;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> connection;
    Steinberg::tresult initResult = Steinberg::kResultFalse;
};

inline vxm::barvox::BarvoxProcessor* newBarvox()
{
    Steinberg::FUnknown* unknown = vxm::barvox::BarvoxProcessor::createInstance(nullptr);
    return static_cast<vxm::barvox::BarvoxProcessor*>(
        static_cast<Steinberg::Vst::IAudioProcessor*>(unknown));
}

using BarvoxHarness = Harness<vxm::barvox::BarvoxProcessor>;

} // namespace mfk::test
