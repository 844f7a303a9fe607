#include "formats/common/Instance.h"

#include "framework/core/EditMessage.h"

#include "public.sdk/source/common/memorystream.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace mfk::format
{

using namespace Steinberg;

MidiMap::MidiMap()
{
    for (auto& channel : ids)
        channel.fill(Vst::kNoParamId);
}

namespace
{

template <class I> IPtr<I> create(IPluginFactory* factory, const TUID cid)
{
    void* obj = nullptr;
    if (!factory || factory->createInstance(cid, I::iid.toTUID(), &obj) != kResultOk || !obj)
        return nullptr;
    return owned(static_cast<I*>(obj));
}

bool readStream(MemoryStream& stream, std::vector<uint8_t>& bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(stream.getData());
    bytes.assign(data, data + stream.getSize());
    return true;
}

bool fillStream(MemoryStream& stream, const uint8_t* bytes, size_t size)
{
    int32 written = 0;
    if (size > 0 && (stream.write(const_cast<uint8_t*>(bytes), static_cast<int32>(size),
                                  &written) != kResultOk ||
                     written != static_cast<int32>(size)))
        return false;
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return true;
}

} // namespace

Instance::Instance(std::string hostName) : context(std::move(hostName)) {}

Instance::~Instance()
{
    close();
}

bool Instance::open(Parts parts, std::string& error)
{
    if (!module.entered())
    {
        error = "the plug-in module did not start";
        return false;
    }
    IPluginFactory* factory = module.factory();
    TUID cid{};
    if (parts & kProcessor)
    {
        if (!module.findClass(kVstAudioEffectClass, cid) ||
            !(componentPtr = create<Vst::IComponent>(factory, cid)))
        {
            error = "the plug-in's factory makes no audio processor";
            return false;
        }
        processorPtr = FUnknownPtr<Vst::IAudioProcessor>(componentPtr);
        if (!processorPtr || componentPtr->initialize(&context) != kResultOk)
        {
            error = "the plug-in's processor refused to start";
            return false;
        }
        componentInitialised = true;
        componentPoint = FUnknownPtr<Vst::IConnectionPoint>(componentPtr);
    }
    if (parts & kController)
    {
        // As a host does: the controller the component names, else the factory's first.
        TUID controllerCid{};
        const bool named =
            componentPtr && componentPtr->getControllerClassId(controllerCid) == kResultOk;
        if ((!named && !module.findClass(kVstComponentControllerClass, controllerCid)) ||
            !(controllerPtr = create<Vst::IEditController>(factory, controllerCid)))
        {
            error = "the plug-in's factory makes no edit controller";
            return false;
        }
        if (controllerPtr->initialize(&context) != kResultOk)
        {
            error = "the plug-in's controller refused to start";
            return false;
        }
        controllerInitialised = true;
        controllerPoint = FUnknownPtr<Vst::IConnectionPoint>(controllerPtr);
    }
    if (componentPoint && controllerPoint)
    {
        componentPoint->connect(controllerPoint);
        controllerPoint->connect(componentPoint);
        connected = true;
    }
    if (controllerPtr && componentPtr && !syncControllerToProcessor())
    {
        error = "the plug-in's controller refused the processor's state";
        return false;
    }
    return true;
}

bool Instance::connectTo(Vst::IConnectionPoint* peer)
{
    Vst::IConnectionPoint* own = componentPoint ? componentPoint.get() : controllerPoint.get();
    if (!peer || !own || connected)
        return false;
    peerPoint = peer;
    own->connect(peer);
    peer->connect(own);
    connected = true;
    return true;
}

bool Instance::start(double sampleRate, int32 maxFrames, std::string& error, int32 processMode)
{
    if (!processorPtr)
    {
        error = "no processor to start";
        return false;
    }
    Vst::ProcessSetup setup{};
    setup.processMode = processMode;
    setup.symbolicSampleSize = Vst::kSample32;
    setup.maxSamplesPerBlock = maxFrames;
    setup.sampleRate = sampleRate;
    if (processorPtr->canProcessSampleSize(Vst::kSample32) != kResultTrue ||
        processorPtr->setupProcessing(setup) != kResultOk)
    {
        error = "the processor refused to run at " + std::to_string(static_cast<int>(sampleRate)) +
                " Hz in periods of up to " + std::to_string(maxFrames) + " frames";
        return false;
    }
    if (componentPtr->setActive(true) != kResultOk)
    {
        error = "the processor refused to become active";
        return false;
    }
    isActive = true;
    processorPtr->setProcessing(true); // kNotImplemented is an answer too
    return true;
}

void Instance::stop()
{
    if (!isActive)
        return;
    processorPtr->setProcessing(false);
    componentPtr->setActive(false);
    isActive = false;
}

bool Instance::processorState(std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    return componentPtr && componentPtr->getState(&stream) == kResultOk &&
           readStream(stream, bytes);
}

bool Instance::setProcessorState(const uint8_t* bytes, size_t size)
{
    MemoryStream stream;
    if (!componentPtr || !fillStream(stream, bytes, size) ||
        componentPtr->setState(&stream) != kResultOk)
        return false;
    return !controllerPtr || syncControllerToProcessor();
}

bool Instance::controllerState(std::vector<uint8_t>& bytes)
{
    MemoryStream stream;
    return controllerPtr && controllerPtr->getState(&stream) == kResultOk &&
           readStream(stream, bytes);
}

bool Instance::setControllerState(const uint8_t* bytes, size_t size)
{
    MemoryStream stream;
    return controllerPtr && fillStream(stream, bytes, size) &&
           controllerPtr->setState(&stream) == kResultOk;
}

bool Instance::syncControllerToProcessor()
{
    MemoryStream stream;
    if (!componentPtr || !controllerPtr || componentPtr->getState(&stream) != kResultOk)
        return false;
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return controllerPtr->setComponentState(&stream) == kResultOk;
}

bool Instance::sendEdit(Vst::ParamID id, double normalized) noexcept
{
    if (!componentPoint)
        return false;
    IPtr<Vst::IMessage> message = owned(context.messages().take());
    return message && writeParamEdit(*message, id, normalized) &&
           componentPoint->notify(message) == kResultOk;
}

MidiMap Instance::askMidiMapping()
{
    MidiMap map;
    FUnknownPtr<Vst::IMidiMapping> mapping(controllerPtr);
    if (!mapping)
        return map;
    for (int ch = 0; ch < MidiMap::kChannels; ++ch)
        for (int n = 0; n < MidiMap::kNumbers; ++n)
        {
            const auto number = static_cast<Vst::CtrlNumber>(
                n < 128 ? n : (n == 128 ? Vst::kAfterTouch : Vst::kPitchBend));
            Vst::ParamID id = Vst::kNoParamId;
            if (mapping->getMidiControllerAssignment(0, static_cast<int16>(ch), number, id) ==
                kResultOk)
                map.ids[static_cast<size_t>(ch)][static_cast<size_t>(n)] = id;
        }
    return map;
}

void Instance::close()
{
    stop();
    Vst::IConnectionPoint* own = componentPoint ? componentPoint.get() : controllerPoint.get();
    if (connected)
    {
        Vst::IConnectionPoint* other = peerPoint ? peerPoint.get() : controllerPoint.get();
        own->disconnect(other);
        other->disconnect(own);
        connected = false;
    }
    peerPoint = nullptr;
    componentPoint = nullptr;
    controllerPoint = nullptr;
    if (controllerPtr)
        controllerPtr->setComponentHandler(nullptr);
    if (controllerInitialised)
        controllerPtr->terminate();
    if (componentInitialised)
        componentPtr->terminate();
    controllerInitialised = componentInitialised = false;
    controllerPtr = nullptr;
    processorPtr = nullptr;
    componentPtr = nullptr;
}

} // namespace mfk::format
