// Every interface method of the built bundle's factory, processor and controller, the inherited
// SDK ones included, called with arguments a careless or hostile host might pass: indices and
// ids out of range, null pointers, negative counts, NaN and streams that fail half-way. Each
// call must answer its usual error result; nothing may throw or crash.
#include "host/HostKit.h"
#include "host/PlugFrame.h"
#include "host/RunLoop.h"
#include "product/BarvoxIds.h"
#include "support/BundleUnderTest.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace Steinberg;
using mfk::host::Module;
using vxm::barvox::kControllerUid;
using vxm::barvox::kProcessorUid;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32 kParameterCount = 2116;
constexpr Vst::ParamID kDrawbar = 100;
constexpr Vst::ParamID kUnknownId = 99999;
const FUID kUnknownIid(0x0BADF00D, 0x0BADF00D, 0x0BADF00D, 0x0BADF00D);

// Host objects that lie about their sizes or hand out nothing. None of them counts references;
// they live on the stack of the row that uses them.
template <class I> class Fake : public I
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

class NegativeEvents : public Fake<Vst::IEventList>
{
public:
    int32 PLUGIN_API getEventCount() override { return -3; }
    tresult PLUGIN_API getEvent(int32, Vst::Event&) override { return kResultFalse; }
    tresult PLUGIN_API addEvent(Vst::Event&) override { return kResultFalse; }
};

class NegativeQueue : public Fake<Vst::IParamValueQueue>
{
public:
    Vst::ParamID PLUGIN_API getParameterId() override { return kDrawbar; }
    int32 PLUGIN_API getPointCount() override { return -4; }
    tresult PLUGIN_API getPoint(int32, int32&, Vst::ParamValue&) override { return kResultFalse; }
    tresult PLUGIN_API addPoint(int32, Vst::ParamValue, int32&) override { return kResultFalse; }
};

// Two queues: a null one, then one with a negative point count; the count itself is negative
// when `negative` is set.
class OddChanges : public Fake<Vst::IParameterChanges>
{
public:
    explicit OddChanges(bool negative) : negative(negative) {}
    int32 PLUGIN_API getParameterCount() override { return negative ? -2 : 2; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index == 1 ? &queue : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID&, int32&) override
    {
        return nullptr;
    }

private:
    bool negative;
    NegativeQueue queue;
};

// A message whose id is given and whose attribute list is missing.
class BareMessage : public Fake<Vst::IMessage>
{
public:
    explicit BareMessage(const char* id) : id(id) {}
    FIDString PLUGIN_API getMessageID() override { return id; }
    void PLUGIN_API setMessageID(FIDString) override {}
    Vst::IAttributeList* PLUGIN_API getAttributes() override { return nullptr; }

private:
    const char* id;
};

class Stranger : public Fake<Vst::IConnectionPoint>
{
public:
    tresult PLUGIN_API connect(Vst::IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API disconnect(Vst::IConnectionPoint*) override { return kResultOk; }
    tresult PLUGIN_API notify(Vst::IMessage*) override { return kResultOk; }
};

// The factory and an initialized processor and controller of the bundle, with every interface
// a host asks them for.
struct Plugin
{
    Plugin()
    {
        std::string error;
        module = Module::load(mfk::test::bundleUnderTest(), &error);
        if (!module)
        {
            ADD_FAILURE() << error;
            return;
        }
        factory = FUnknownPtr<IPluginFactory2>(module->factory());
        component = module->create<Vst::IComponent>(kProcessorUid);
        controller = module->create<Vst::IEditController>(kControllerUid);
        if (!factory || !component || !controller)
            return;
        processor = FUnknownPtr<Vst::IAudioProcessor>(component);
        processorPoint = FUnknownPtr<Vst::IConnectionPoint>(component);
        requirements = FUnknownPtr<Vst::IProcessContextRequirements>(component);
        processorDependent = FUnknownPtr<IDependent>(component);
        controller2 = FUnknownPtr<Vst::IEditController2>(controller);
        units = FUnknownPtr<Vst::IUnitInfo>(controller);
        mapping = FUnknownPtr<Vst::IMidiMapping>(controller);
        controllerPoint = FUnknownPtr<Vst::IConnectionPoint>(controller);
        controllerDependent = FUnknownPtr<IDependent>(controller);
        ready = component->initialize(&host) == kResultOk &&
                controller->initialize(&host) == kResultOk && processor && processorPoint &&
                requirements && processorDependent && controller2 && units && mapping &&
                controllerPoint && controllerDependent;
    }
    ~Plugin()
    {
        if (controller)
            controller->terminate();
        if (component)
            component->terminate();
    }

    Vst::HostApplication host;
    std::unique_ptr<Module> module;
    IPtr<IPluginFactory2> factory;
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IAudioProcessor> processor;
    IPtr<Vst::IConnectionPoint> processorPoint;
    IPtr<Vst::IProcessContextRequirements> requirements;
    IPtr<IDependent> processorDependent;
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IEditController2> controller2;
    IPtr<Vst::IUnitInfo> units;
    IPtr<Vst::IMidiMapping> mapping;
    IPtr<Vst::IConnectionPoint> controllerPoint;
    IPtr<IDependent> controllerDependent;
    bool ready = false;
};

// A stream that fails after `limit` bytes, over a copy of a valid state when `content` is given.
IPtr<mfk::host::FailingStream> failingAfter(int64 limit, std::vector<char> content = {})
{
    return owned(new mfk::host::FailingStream(std::move(content), limit));
}

std::vector<char> validProcessorState(Plugin& p)
{
    IPtr<mfk::host::FailingStream> s = failingAfter(INT64_MAX);
    p.component->getState(s);
    return s->content;
}

// One block as the host prepares it, then the given damage, then process.
tresult processDamaged(Plugin& p, const std::function<void(Vst::ProcessData&)>& damage)
{
    mfk::host::ProcessBlock block(64);
    Vst::ProcessData& data = block.prepare(64);
    damage(data);
    return p.processor->process(data);
}

// Text of a parameter value; the call must also stay inside the String128 it is given.
tresult valueText(Plugin& p, Vst::ParamID id, double value, std::u16string* text = nullptr)
{
    struct Guarded
    {
        Vst::String128 string;
        char16 fence[512];
    } buffer;
    for (auto& c : buffer.fence)
        c = u'#';
    const tresult r = p.controller->getParamStringByValue(id, value, buffer.string);
    for (auto c : buffer.fence)
        if (c != u'#')
            return kInternalError; // written past the string
    if (text)
        *text = std::u16string(reinterpret_cast<const char16_t*>(buffer.string));
    return r;
}

tresult valueOf(Plugin& p, Vst::ParamID id, std::u16string text, double& value)
{
    value = -1;
    return p.controller->getParamValueByString(id, reinterpret_cast<Vst::TChar*>(text.data()),
                                               value);
}

// A call on the editor view of the plug-in's controller, made without a window; the view sits in
// a host frame with a run loop when `inFrame` is set, so that attaching gets as far as the window.
tresult onView(Plugin& p, const std::function<tresult(IPlugView&)>& call, bool inFrame = false)
{
    IPtr<IPlugView> view = owned(p.controller->createView(Vst::ViewType::kEditor));
    if (!view)
        return kInternalError;
    mfk::host::RunLoop loop;
    mfk::host::PlugFrame frame(&loop);
    if (inFrame)
        view->setFrame(&frame);
    const tresult r = call(*view);
    view->removed();
    view->setFrame(nullptr);
    return r;
}

tresult scaleView(Plugin& p, float factor)
{
    return onView(p,
                  [factor](IPlugView& v)
                  {
                      FUnknownPtr<IPlugViewContentScaleSupport> scale(&v);
                      return scale ? scale->setContentScaleFactor(factor) : kNoInterface;
                  });
}

// For methods that answer no tresult: kResultOk when the answer is the expected one.
tresult expect(bool answeredRight)
{
    return answeredRight ? kResultOk : kResultFalse;
}

struct Row
{
    const char* call;
    std::function<tresult(Plugin&)> run;
    tresult expected;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        // The factory.
        {"factory queryInterface(null iid)",
         [](Plugin& p)
         {
             void* obj = &p;
             const tresult r = p.factory->queryInterface(nullptr, &obj);
             return obj == nullptr ? r : kInternalError;
         },
         kNoInterface},
        {"factory queryInterface(iid, null obj)",
         [](Plugin& p) { return p.factory->queryInterface(FUnknown::iid, nullptr); },
         kInvalidArgument},
        {"factory getFactoryInfo(null)",
         [](Plugin& p) { return p.factory->getFactoryInfo(nullptr); }, kInvalidArgument},
        {"factory getClassInfo(INT32_MIN)",
         [](Plugin& p)
         {
             PClassInfo info;
             return p.factory->getClassInfo(INT32_MIN, &info);
         },
         kInvalidArgument},
        {"factory getClassInfo2(count)",
         [](Plugin& p)
         {
             PClassInfo2 info;
             return p.factory->getClassInfo2(p.factory->countClasses(), &info);
         },
         kInvalidArgument},
        {"factory createInstance(null cid)",
         [](Plugin& p)
         {
             void* obj = &p;
             return p.factory->createInstance(nullptr, FUnknown::iid, &obj);
         },
         kInvalidArgument},
        {"factory createInstance(cid, null iid)",
         [](Plugin& p)
         {
             void* obj = &p;
             return p.factory->createInstance(kProcessorUid.toTUID(), nullptr, &obj);
         },
         kInvalidArgument},

        // The processor: FUnknown, IPluginBase, IComponent.
        {"processor queryInterface(null iid)",
         [](Plugin& p)
         {
             void* obj = &p;
             const tresult r = p.component->queryInterface(nullptr, &obj);
             return obj == nullptr ? r : kInternalError;
         },
         kInvalidArgument},
        {"processor queryInterface(iid, null obj)",
         [](Plugin& p) { return p.component->queryInterface(Vst::IComponent::iid, nullptr); },
         kInvalidArgument},
        {"processor queryInterface(unknown iid)",
         [](Plugin& p)
         {
             void* obj = &p;
             const tresult r = p.component->queryInterface(kUnknownIid, &obj);
             return obj == nullptr ? r : kInternalError;
         },
         kNoInterface},
        {"processor initialize twice", [](Plugin& p) { return p.component->initialize(&p.host); },
         kResultFalse},
        {"processor initialize twice without a context",
         [](Plugin& p)
         {
             IPtr<Vst::IComponent> fresh = p.module->create<Vst::IComponent>(kProcessorUid);
             fresh->initialize(nullptr);
             const tresult r = fresh->initialize(nullptr);
             const bool once = fresh->getBusCount(Vst::kAudio, Vst::kInput) == 1;
             fresh->terminate();
             return once ? r : kInternalError;
         },
         kResultFalse},
        {"processor getControllerClassId(null)",
         [](Plugin& p) { return p.component->getControllerClassId(nullptr); }, kInvalidArgument},
        {"processor setIoMode(99)", [](Plugin& p) { return p.component->setIoMode(99); },
         kNotImplemented},
        {"processor getBusCount(unknown media type)",
         [](Plugin& p) { return expect(p.component->getBusCount(99, Vst::kInput) == 0); },
         kResultOk},
        {"processor getBusInfo(-1)",
         [](Plugin& p)
         {
             Vst::BusInfo info{};
             return p.component->getBusInfo(Vst::kAudio, Vst::kInput, -1, info);
         },
         kInvalidArgument},
        {"processor getBusInfo(past the last bus)",
         [](Plugin& p)
         {
             Vst::BusInfo info{};
             return p.component->getBusInfo(Vst::kEvent, Vst::kOutput, INT32_MAX, info);
         },
         kInvalidArgument},
        {"processor getBusInfo(unknown media type)",
         [](Plugin& p)
         {
             Vst::BusInfo info{};
             return p.component->getBusInfo(99, Vst::kInput, 0, info);
         },
         kInvalidArgument},
        {"processor getRoutingInfo",
         [](Plugin& p)
         {
             Vst::RoutingInfo in{-1, -1, -1}, out{};
             return p.component->getRoutingInfo(in, out);
         },
         kNotImplemented},
        {"processor activateBus(-1)",
         [](Plugin& p) { return p.component->activateBus(Vst::kAudio, Vst::kInput, -1, true); },
         kInvalidArgument},
        {"processor activateBus(past the last bus)",
         [](Plugin& p) { return p.component->activateBus(Vst::kEvent, Vst::kInput, 1, true); },
         kInvalidArgument},
        {"processor activateBus(unknown media type)",
         [](Plugin& p) { return p.component->activateBus(99, Vst::kInput, 0, false); },
         kInvalidArgument},
        {"processor setState(null)", [](Plugin& p) { return p.component->setState(nullptr); },
         kResultFalse},
        {"processor setState(stream failing half-way)",
         [](Plugin& p)
         {
             IPtr<mfk::host::FailingStream> s = failingAfter(40, validProcessorState(p));
             return p.component->setState(s);
         },
         kResultFalse},
        {"processor getState(null)", [](Plugin& p) { return p.component->getState(nullptr); },
         kResultFalse},
        {"processor getState(stream failing half-way)",
         [](Plugin& p)
         {
             IPtr<mfk::host::FailingStream> s = failingAfter(40);
             return p.component->getState(s);
         },
         kResultFalse},

        // IAudioProcessor.
        {"processor setBusArrangements(null arrays)",
         [](Plugin& p) { return p.processor->setBusArrangements(nullptr, 1, nullptr, 1); },
         kResultFalse},
        {"processor setBusArrangements(negative counts)",
         [](Plugin& p)
         {
             Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = in;
             return p.processor->setBusArrangements(&in, -1, &out, -1);
         },
         kResultFalse},
        {"processor getBusArrangement(-1)",
         [](Plugin& p)
         {
             Vst::SpeakerArrangement arr = 0;
             return p.processor->getBusArrangement(Vst::kInput, -1, arr);
         },
         kInvalidArgument},
        {"processor getBusArrangement(past the last bus)",
         [](Plugin& p)
         {
             Vst::SpeakerArrangement arr = 0;
             return p.processor->getBusArrangement(Vst::kOutput, 1, arr);
         },
         kInvalidArgument},
        {"processor canProcessSampleSize(-1)",
         [](Plugin& p) { return p.processor->canProcessSampleSize(-1); }, kResultFalse},
        {"processor setupProcessing(64-bit)",
         [](Plugin& p)
         {
             Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, 512, 48000.0};
             return p.processor->setupProcessing(setup);
         },
         kResultFalse},
        {"processor setProcessing", [](Plugin& p) { return p.processor->setProcessing(true); },
         kNotImplemented},
        {"processor getProcessContextRequirements",
         [](Plugin& p) { return expect(p.requirements->getProcessContextRequirements() != 0); },
         kResultOk},
        {"processor process(negative sample count)",
         [](Plugin& p)
         { return processDamaged(p, [](Vst::ProcessData& d) { d.numSamples = -5; }); },
         kResultOk},
        {"processor process(null buses, negative bus counts)",
         [](Plugin& p)
         {
             return processDamaged(p,
                                   [](Vst::ProcessData& d)
                                   {
                                       d.inputs = d.outputs = nullptr;
                                       d.numInputs = -1;
                                       d.numOutputs = 1;
                                   });
         },
         kResultOk},
        {"processor process(null channel arrays, negative channel count)",
         [](Plugin& p)
         {
             return processDamaged(p,
                                   [](Vst::ProcessData& d)
                                   {
                                       d.inputs[0].channelBuffers32 = nullptr;
                                       d.outputs[0].channelBuffers32 = nullptr;
                                       d.inputs[0].numChannels = -2;
                                   });
         },
         kResultOk},
        {"processor process(unknown sample size)",
         [](Plugin& p)
         { return processDamaged(p, [](Vst::ProcessData& d) { d.symbolicSampleSize = 99; }); },
         kResultOk},
        {"processor process(negative event and parameter counts)",
         [](Plugin& p)
         {
             NegativeEvents events;
             OddChanges changes(true);
             return processDamaged(p,
                                   [&](Vst::ProcessData& d)
                                   {
                                       d.inputEvents = &events;
                                       d.inputParameterChanges = &changes;
                                       d.outputEvents = &events;
                                   });
         },
         kResultOk},
        {"processor process(null queue, negative point count)",
         [](Plugin& p)
         {
             OddChanges changes(false);
             return processDamaged(p, [&](Vst::ProcessData& d)
                                   { d.inputParameterChanges = &changes; });
         },
         kResultOk},

        // The processor's IConnectionPoint and IDependent.
        {"processor connect(null)", [](Plugin& p) { return p.processorPoint->connect(nullptr); },
         kInvalidArgument},
        {"processor disconnect(a point it is not connected to)",
         [](Plugin& p)
         {
             Stranger stranger;
             return p.processorPoint->disconnect(&stranger);
         },
         kResultFalse},
        {"processor notify(null)", [](Plugin& p) { return p.processorPoint->notify(nullptr); },
         kInvalidArgument},
        {"processor notify(null message id)",
         [](Plugin& p)
         {
             BareMessage m(nullptr);
             return p.processorPoint->notify(&m);
         },
         kResultFalse},
        {"processor notify(text message without attributes)",
         [](Plugin& p)
         {
             BareMessage m("TextMessage");
             return p.processorPoint->notify(&m);
         },
         kResultFalse},
        {"processor notify(CC map without attributes)",
         [](Plugin& p)
         {
             BareMessage m("mfk.cc.map");
             return p.processorPoint->notify(&m);
         },
         kResultFalse},
        {"processor update(null)",
         [](Plugin& p)
         {
             p.processorDependent->update(nullptr, IDependent::kChanged);
             return kResultOk;
         },
         kResultOk},

        // The controller: FUnknown, IPluginBase, IEditController.
        {"controller queryInterface(null iid)",
         [](Plugin& p)
         {
             void* obj = &p;
             const tresult r = p.controller->queryInterface(nullptr, &obj);
             return obj == nullptr ? r : kInternalError;
         },
         kInvalidArgument},
        {"controller queryInterface(iid, null obj)",
         [](Plugin& p) { return p.controller->queryInterface(Vst::IUnitInfo::iid, nullptr); },
         kInvalidArgument},
        {"controller initialize twice", [](Plugin& p) { return p.controller->initialize(&p.host); },
         kResultFalse},
        {"controller initialize twice without a context",
         [](Plugin& p)
         {
             IPtr<Vst::IEditController> fresh =
                 p.module->create<Vst::IEditController>(kControllerUid);
             fresh->initialize(nullptr);
             const tresult r = fresh->initialize(nullptr);
             const bool once = fresh->getParameterCount() == kParameterCount;
             fresh->terminate();
             return once ? r : kInternalError;
         },
         kResultFalse},
        {"controller setComponentState(null)",
         [](Plugin& p) { return p.controller->setComponentState(nullptr); }, kResultFalse},
        {"controller setComponentState(stream failing half-way)",
         [](Plugin& p)
         {
             IPtr<mfk::host::FailingStream> s = failingAfter(40, validProcessorState(p));
             return p.controller->setComponentState(s);
         },
         kResultFalse},
        {"controller setState(null)", [](Plugin& p) { return p.controller->setState(nullptr); },
         kInvalidArgument},
        {"controller setState(editor state failing half-way): left for the next reader",
         [](Plugin& p)
         {
             IPtr<mfk::host::FailingStream> saved = failingAfter(INT64_MAX);
             p.controller->getState(saved);
             IPtr<mfk::host::FailingStream> s = failingAfter(8, saved->content);
             const tresult r = p.controller->setState(s);
             return s->position == 0 ? r : kInternalError;
         },
         kResultOk},
        {"controller getState(null)", [](Plugin& p) { return p.controller->getState(nullptr); },
         kInvalidArgument},
        {"controller getState(stream failing half-way)",
         [](Plugin& p)
         {
             IPtr<mfk::host::FailingStream> s = failingAfter(8);
             return p.controller->getState(s);
         },
         kInternalError},
        {"controller getParameterCount",
         [](Plugin& p) { return expect(p.controller->getParameterCount() == kParameterCount); },
         kResultOk},
        {"controller getParameterInfo(-1)",
         [](Plugin& p)
         {
             Vst::ParameterInfo info{};
             return p.controller->getParameterInfo(-1, info);
         },
         kResultFalse},
        {"controller getParameterInfo(one past the last)",
         [](Plugin& p)
         {
             Vst::ParameterInfo info{};
             return p.controller->getParameterInfo(kParameterCount, info);
         },
         kResultFalse},
        {"controller getParameterInfo(INT32_MAX)",
         [](Plugin& p)
         {
             Vst::ParameterInfo info{};
             return p.controller->getParameterInfo(INT32_MAX, info);
         },
         kResultFalse},
        {"controller getParamStringByValue(unknown id)",
         [](Plugin& p) { return valueText(p, kUnknownId, 0.5); }, kResultFalse},
        {"controller getParamStringByValue(null string)",
         [](Plugin& p) { return p.controller->getParamStringByValue(kDrawbar, 0.5, nullptr); },
         kInvalidArgument},
        {"controller getParamStringByValue(NaN)",
         [](Plugin& p) { return valueText(p, kDrawbar, kNaN); }, kInvalidArgument},
        {"controller getParamStringByValue(1e300): the text of 1",
         [](Plugin& p)
         {
             std::u16string huge, one;
             const tresult r = valueText(p, kDrawbar, 1e300, &huge);
             valueText(p, kDrawbar, 1.0, &one);
             return r == kResultOk && huge != one ? kResultFalse : r;
         },
         kResultOk},
        {"controller getParamStringByValue(-inf): the text of 0",
         [](Plugin& p)
         {
             std::u16string low, zero;
             const tresult r =
                 valueText(p, kDrawbar, -std::numeric_limits<double>::infinity(), &low);
             valueText(p, kDrawbar, 0.0, &zero);
             return r == kResultOk && low != zero ? kResultFalse : r;
         },
         kResultOk},
        {"controller getParamValueByString(unknown id)",
         [](Plugin& p)
         {
             double v;
             return valueOf(p, kUnknownId, u"0.5", v);
         },
         kResultFalse},
        {"controller getParamValueByString(null string)",
         [](Plugin& p)
         {
             double v;
             return p.controller->getParamValueByString(kDrawbar, nullptr, v);
         },
         kInvalidArgument},
        {"controller getParamValueByString(lone surrogate)",
         [](Plugin& p)
         {
             double v;
             return valueOf(p, kDrawbar, std::u16string(1, char16_t(0xD800)) + u"0.5", v);
         },
         kResultFalse},
        {"controller getParamValueByString(\"nan\")",
         [](Plugin& p)
         {
             double v;
             return valueOf(p, kDrawbar, u"nan", v);
         },
         kResultFalse},
        {"controller getParamValueByString(\"9\"): clamped to 1",
         [](Plugin& p)
         {
             double v;
             const tresult r = valueOf(p, kDrawbar, u"9", v);
             return r == kResultOk && v != 1.0 ? kResultFalse : r;
         },
         kResultOk},
        {"controller normalizedParamToPlain(unknown id)",
         [](Plugin& p)
         { return expect(p.controller->normalizedParamToPlain(kUnknownId, 0.25) == 0.25); },
         kResultOk},
        {"controller plainParamToNormalized(unknown id)",
         [](Plugin& p)
         { return expect(p.controller->plainParamToNormalized(kUnknownId, 0.25) == 0.25); },
         kResultOk},
        {"controller getParamNormalized(unknown id)",
         [](Plugin& p) { return expect(p.controller->getParamNormalized(kUnknownId) == 0.0); },
         kResultOk},
        {"controller setParamNormalized(unknown id)",
         [](Plugin& p) { return p.controller->setParamNormalized(kUnknownId, 0.5); }, kResultFalse},
        {"controller setParamNormalized(NaN): kept, as the SDK keeps it",
         [](Plugin& p)
         {
             const tresult r = p.controller->setParamNormalized(kDrawbar, kNaN);
             return std::isnan(p.controller->getParamNormalized(kDrawbar)) ? r : kInternalError;
         },
         kResultOk},
        {"controller setComponentHandler(null)",
         [](Plugin& p) { return p.controller->setComponentHandler(nullptr); }, kResultTrue},
        {"controller createView(null)",
         [](Plugin& p) { return expect(p.controller->createView(nullptr) == nullptr); }, kResultOk},
        {"controller createView(unknown name)",
         [](Plugin& p) { return expect(p.controller->createView("Editor") == nullptr); },
         kResultOk},

        // The editor view (EditorView, CPluginView, FObject).
        {"view queryInterface(null iid)",
         [](Plugin& p)
         {
             return onView(p,
                           [](IPlugView& v)
                           {
                               void* obj = nullptr;
                               return v.queryInterface(nullptr, &obj);
                           });
         },
         kInvalidArgument},
        {"view queryInterface(iid, null obj)",
         [](Plugin& p) {
             return onView(p,
                           [](IPlugView& v) { return v.queryInterface(IPlugView::iid, nullptr); });
         },
         kInvalidArgument},
        {"view isPlatformTypeSupported(null)",
         [](Plugin& p)
         { return onView(p, [](IPlugView& v) { return v.isPlatformTypeSupported(nullptr); }); },
         kResultFalse},
        {"view attached(null type)",
         [](Plugin& p)
         {
             return onView(
                 p, [](IPlugView& v) { return v.attached(nullptr, nullptr); }, true);
         },
         kResultFalse},
        {"view attached(null parent)",
         [](Plugin& p)
         {
             return onView(
                 p, [](IPlugView& v) { return v.attached(nullptr, kPlatformTypeX11EmbedWindowID); },
                 true);
         },
         kResultFalse},
        {"view attached(no host frame)",
         [](Plugin& p)
         {
             return onView(p, [](IPlugView& v)
                           { return v.attached(nullptr, kPlatformTypeX11EmbedWindowID); });
         },
         kResultFalse},
        {"view removed(never attached)",
         [](Plugin& p) { return onView(p, [](IPlugView& v) { return v.removed(); }); }, kResultOk},
        {"view getSize(null)",
         [](Plugin& p) { return onView(p, [](IPlugView& v) { return v.getSize(nullptr); }); },
         kInvalidArgument},
        {"view onSize(null)",
         [](Plugin& p) { return onView(p, [](IPlugView& v) { return v.onSize(nullptr); }); },
         kResultTrue},
        {"view checkSizeConstraint(null)",
         [](Plugin& p)
         { return onView(p, [](IPlugView& v) { return v.checkSizeConstraint(nullptr); }); },
         kResultFalse},
        {"view onWheel(NaN)",
         [](Plugin& p)
         {
             return onView(p, [](IPlugView& v)
                           { return v.onWheel(std::numeric_limits<float>::quiet_NaN()); });
         },
         kResultFalse},
        {"view onKeyDown(null character, negative codes)",
         [](Plugin& p) { return onView(p, [](IPlugView& v) { return v.onKeyDown(0, -1, -1); }); },
         kResultFalse},
        {"view setContentScaleFactor(NaN)",
         [](Plugin& p) { return scaleView(p, std::numeric_limits<float>::quiet_NaN()); },
         kResultFalse},
        {"view setContentScaleFactor(-1)", [](Plugin& p) { return scaleView(p, -1.f); },
         kResultFalse},
        {"view setContentScaleFactor(infinity)",
         [](Plugin& p) { return scaleView(p, std::numeric_limits<float>::infinity()); },
         kResultFalse},

        // IEditController2.
        {"controller openHelp", [](Plugin& p) { return p.controller2->openHelp(true); },
         kResultFalse},
        {"controller openAboutBox", [](Plugin& p) { return p.controller2->openAboutBox(true); },
         kResultFalse},

        // IUnitInfo (the controller declares no unit and no program list).
        {"controller getUnitCount", [](Plugin& p) { return expect(p.units->getUnitCount() == 0); },
         kResultOk},
        {"controller getUnitInfo(0)",
         [](Plugin& p)
         {
             Vst::UnitInfo info{};
             return p.units->getUnitInfo(0, info);
         },
         kResultFalse},
        {"controller getUnitInfo(-1)",
         [](Plugin& p)
         {
             Vst::UnitInfo info{};
             return p.units->getUnitInfo(-1, info);
         },
         kResultFalse},
        {"controller getProgramListInfo(-1)",
         [](Plugin& p)
         {
             Vst::ProgramListInfo info{};
             return p.units->getProgramListInfo(-1, info);
         },
         kResultFalse},
        {"controller getProgramName(unknown list, null name)",
         [](Plugin& p) { return p.units->getProgramName(-1, -1, nullptr); }, kResultFalse},
        {"controller getProgramInfo(unknown list, null attribute)",
         [](Plugin& p) { return p.units->getProgramInfo(-1, -1, nullptr, nullptr); }, kResultFalse},
        {"controller hasProgramPitchNames(unknown list)",
         [](Plugin& p) { return p.units->hasProgramPitchNames(-1, -1); }, kResultFalse},
        {"controller getProgramPitchName(unknown list)",
         [](Plugin& p) { return p.units->getProgramPitchName(-1, -1, -1, nullptr); }, kResultFalse},
        {"controller getUnitByBus(unknown bus)",
         [](Plugin& p)
         {
             Vst::UnitID unit = 0;
             return p.units->getUnitByBus(99, 99, -1, -1, unit);
         },
         kResultFalse},
        {"controller setUnitProgramData(null stream)",
         [](Plugin& p) { return p.units->setUnitProgramData(-1, -1, nullptr); }, kResultFalse},

        // IMidiMapping.
        {"controller getMidiControllerAssignment(bus -1)",
         [](Plugin& p)
         {
             Vst::ParamID id = 0;
             return p.mapping->getMidiControllerAssignment(-1, 0, 1, id);
         },
         kResultFalse},
        {"controller getMidiControllerAssignment(channel -1)",
         [](Plugin& p)
         {
             Vst::ParamID id = 0;
             return p.mapping->getMidiControllerAssignment(0, -1, 1, id);
         },
         kResultFalse},
        {"controller getMidiControllerAssignment(channel 16)",
         [](Plugin& p)
         {
             Vst::ParamID id = 0;
             return p.mapping->getMidiControllerAssignment(0, 16, 1, id);
         },
         kResultFalse},
        {"controller getMidiControllerAssignment(controller -1)",
         [](Plugin& p)
         {
             Vst::ParamID id = 0;
             return p.mapping->getMidiControllerAssignment(0, 0, -1, id);
         },
         kResultFalse},
        {"controller getMidiControllerAssignment(controller 130)",
         [](Plugin& p)
         {
             Vst::ParamID id = 0;
             return p.mapping->getMidiControllerAssignment(0, 0, Vst::kCountCtrlNumber, id);
         },
         kResultFalse},

        // The controller's IConnectionPoint and IDependent.
        {"controller connect(null)", [](Plugin& p) { return p.controllerPoint->connect(nullptr); },
         kInvalidArgument},
        {"controller disconnect(null)",
         [](Plugin& p) { return p.controllerPoint->disconnect(nullptr); }, kResultFalse},
        {"controller notify(null)", [](Plugin& p) { return p.controllerPoint->notify(nullptr); },
         kInvalidArgument},
        {"controller notify(text message without attributes)",
         [](Plugin& p)
         {
             BareMessage m("TextMessage");
             return p.controllerPoint->notify(&m);
         },
         kResultFalse},
        {"controller update(null)",
         [](Plugin& p)
         {
             p.controllerDependent->update(nullptr, IDependent::kChanged);
             return kResultOk;
         },
         kResultOk},
    };
    return table;
}

// What a row's call answered, sent back from the process that ran it.
struct Outcome
{
    tresult result = kInternalError;
    char thrown[160] = {};
};

Outcome runRow(const Row& row)
{
    Outcome out;
    Plugin plugin;
    if (!plugin.ready)
    {
        std::snprintf(out.thrown, sizeof out.thrown, "the plug-in did not initialize");
        return out;
    }
    try
    {
        out.result = row.run(plugin);
    }
    catch (const std::exception& e)
    {
        std::snprintf(out.thrown, sizeof out.thrown, "threw %s", e.what());
    }
    catch (...)
    {
        std::snprintf(out.thrown, sizeof out.thrown, "threw an exception");
    }
    return out;
}

// The call as a test name: its words in camel case, a minus that starts a number as "Minus".
std::string nameOf(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    bool wordStart = false;
    for (const char* c = info.param.call; *c; ++c)
    {
        const auto ch = static_cast<unsigned char>(*c);
        if (std::isalnum(ch))
        {
            name += static_cast<char>(wordStart ? std::toupper(ch) : ch);
            wordStart = false;
            continue;
        }
        if (ch == '-' && (c == info.param.call || !std::isalnum(static_cast<unsigned char>(c[-1]))))
            name += "Minus";
        wordStart = !name.empty();
    }
    return name;
}

// The row as gtest prints its parameter, which CTest's name of the row carries too.
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.call;
}

class BadArguments : public ::testing::TestWithParam<Row>
{
};

} // namespace

TEST_P(BadArguments, answersItsErrorResult)
{
    const Row& row = GetParam();
    // The row in a process of its own with a fresh plug-in. CTest gives each row its own process
    // already; the fork keeps that when the rows run together in one (the program run by hand,
    // or a filter over several rows): a crash is reported as that row's failure, the next rows
    // still run, and one row's damage cannot change another's result.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(pipeEnds[0]);
        const Outcome out = runRow(row);
        const bool sent = write(pipeEnds[1], &out, sizeof out) == sizeof out;
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    Outcome out;
    const bool received = read(pipeEnds[0], &out, sizeof out) == sizeof out;
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(received && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << row.call << " crashed"
        << (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")"
                                : std::string());
    EXPECT_STREQ(out.thrown, "") << row.call;
    EXPECT_EQ(out.result, row.expected) << row.call;
}

INSTANTIATE_TEST_SUITE_P(EveryInterfaceMethod, BadArguments, ::testing::ValuesIn(rows()), nameOf);
