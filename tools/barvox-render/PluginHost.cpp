// The host side of the renderer.
#include "PluginHost.h"

#include "System.h"
#include "framework/core/EditMessage.h"
#include "framework/core/ProcessorState.h"
#include "platform/Platform.h"
#include "product/BarvoxIds.h"
#include "product/BarvoxSettings.h"

namespace vxm::barvox::render
{

using namespace Steinberg;

namespace
{
constexpr int64_t kUnmapped = -1;

bool isA(const std::string& path, sys::FileKind kind)
{
    sys::FileKind found{};
    sys::FileId id;
    int code = 0;
    return sys::lookAt(path, found, id, code) && found == kind;
}
} // namespace

bool PluginHost::isBundle(std::string path)
{
    using mfk::platform::isPathSeparator;
    while (path.size() > 1 && isPathSeparator(path.back()))
        path.pop_back();
    const std::string ext = ".vst3";
    size_t start = path.size();
    while (start > 0 && !isPathSeparator(path[start - 1]))
        --start;
    std::string name = path.substr(start);
    if (name.size() <= ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
        return false;
    name.resize(name.size() - ext.size());
    return isA(path, sys::FileKind::Directory) &&
           isA(path + "/" + mfk::host::Module::libraryInBundle(name), sys::FileKind::Regular);
}

PluginHost::~PluginHost()
{
    shutdown();
}

bool PluginHost::open(const std::string& bundlePath, std::string& error)
{
    if (!isBundle(bundlePath))
    {
        error = bundlePath + ": not a VST 3 bundle (a folder NAME.vst3 holding " +
                mfk::host::Module::libraryInBundle("NAME") + ")";
        return false;
    }
    std::string why;
    module = mfk::host::Module::load(bundlePath, &why);
    if (!module)
    {
        error = bundlePath + ": not a loadable VST 3 bundle (" + why + ")";
        return false;
    }
    component = module->create<Vst::IComponent>(kProcessorUid);
    if (!component)
    {
        error = bundlePath + ": the bundle's factory has no \"" + std::string(kProcessorName) +
                "\" processor class";
        return false;
    }
    processor = FUnknownPtr<Vst::IAudioProcessor>(component);
    if (!processor)
    {
        error = bundlePath + ": the \"" + std::string(kProcessorName) +
                "\" component is no audio processor";
        return false;
    }
    hostContext = std::make_unique<Vst::HostApplication>();
    if (component->initialize(hostContext.get()) != kResultOk)
    {
        error = bundlePath + ": the processor refused to initialise";
        return false;
    }
    componentInitialised = true;

    // Like a host, find the controller through the component rather than by a fixed id.
    TUID controllerCid{};
    if (component->getControllerClassId(controllerCid) != kResultOk)
    {
        error = bundlePath + ": the processor names no controller class";
        return false;
    }
    controller = module->create<Vst::IEditController>(FUID::fromTUID(controllerCid));
    if (!controller)
    {
        error = bundlePath + ": the bundle's factory has no \"" + std::string(kControllerName) +
                "\" controller class";
        return false;
    }
    if (controller->initialize(hostContext.get()) != kResultOk)
    {
        error = bundlePath + ": the controller refused to initialise";
        return false;
    }
    controllerInitialised = true;
    handler.onRestart = [this](int32 flags)
    {
        if (flags & Vst::kMidiCCAssignmentChanged)
            mappingStale = true;
    };
    controller->setComponentHandler(&handler);
    mapping = FUnknownPtr<Vst::IMidiMapping>(controller);

    componentPoint = FUnknownPtr<Vst::IConnectionPoint>(component);
    controllerPoint = FUnknownPtr<Vst::IConnectionPoint>(controller);
    if (componentPoint && controllerPoint)
        mfk::host::connect(componentPoint, controllerPoint);
    return transferStateToController(error);
}

bool PluginHost::transferStateToController(std::string& error)
{
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk)
    {
        error = "the processor could not save its state";
        return false;
    }
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    if (controller->setComponentState(&stream) != kResultOk)
    {
        error = "the controller refused the processor's state";
        return false;
    }
    return true;
}

bool PluginHost::loadState(const std::vector<uint8_t>& bytes, std::string& error)
{
    MemoryStream stream;
    int32 written = 0;
    if (!bytes.empty() && stream.write(const_cast<uint8_t*>(bytes.data()),
                                       static_cast<int32>(bytes.size()), &written) != kResultOk)
    {
        error = "cannot hold the state in memory";
        return false;
    }
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    if (component->setState(&stream) != kResultOk)
    {
        error = "not a processor state of \"" + std::string(kProcessorName) + "\"";
        return false;
    }
    return transferStateToController(error);
}

bool PluginHost::saveState(std::vector<char>& bytes, std::string& error)
{
    MemoryStream stream;
    if (component->getState(&stream) != kResultOk)
    {
        error = "the processor could not save its state";
        return false;
    }
    bytes.assign(stream.getData(), stream.getData() + stream.getSize());
    return true;
}

bool PluginHost::start(int sampleRate, int blockSize, std::string& error)
{
    Vst::ProcessSetup setup{};
    setup.processMode = Vst::kOffline;
    setup.symbolicSampleSize = Vst::kSample32;
    setup.maxSamplesPerBlock = blockSize;
    setup.sampleRate = sampleRate;
    if (processor->canProcessSampleSize(Vst::kSample32) != kResultTrue ||
        processor->setupProcessing(setup) != kResultOk)
    {
        error = "the processor refused 32-bit processing at " + std::to_string(sampleRate) +
                " Hz in blocks of " + std::to_string(blockSize);
        return false;
    }
    if (component->setActive(true) != kResultOk)
    {
        error = "the processor refused to become active";
        return false;
    }
    active = true;
    processor->setProcessing(true); // many processors answer kNotImplemented, which is fine
    return true;
}

void PluginHost::askMapping()
{
    for (int ch = 0; ch < kChannels; ++ch)
        for (int n = 0; n < kMappedNumbers; ++n)
        {
            Vst::ParamID id = 0;
            const bool mapped = mapping && mapping->getMidiControllerAssignment(
                                               0, static_cast<int16>(ch),
                                               static_cast<Vst::CtrlNumber>(n), id) == kResultOk;
            assignments[ch][n] = mapped ? static_cast<int64_t>(id) : kUnmapped;
        }
    mappingStale = false;
}

std::optional<Vst::ParamID> PluginHost::mappedParam(int channel, int number)
{
    if (channel < 0 || channel >= kChannels || number < 0 || number >= kMappedNumbers)
        return std::nullopt;
    if (mappingStale)
        askMapping();
    const int64_t id = assignments[channel][number];
    if (id == kUnmapped)
        return std::nullopt;
    return static_cast<Vst::ParamID>(id);
}

tresult PluginHost::process(Vst::ProcessData& data)
{
    return processor->process(data);
}

bool PluginHost::setSettings(const std::vector<std::pair<Vst::ParamID, int>>& plainValues,
                             std::string& error)
{
    if (plainValues.empty())
        return true;
    for (const auto& [id, plain] : plainValues)
    {
        const mfk::SettingDef* row = findSettingRow(id);
        if (!row)
        {
            error = "no setting has the id " + std::to_string(id);
            return false;
        }
        // The bundle's controller offers its setSetting to its editor only, so the host sends
        // the message that setSetting sends, with the value normalized by the same rule.
        IPtr<Vst::IMessage> message = owned(new Vst::HostMessage);
        mfk::writeParamEdit(*message, id, mfk::settingNormalized(*row, plain));
        if (!componentPoint || componentPoint->notify(message) != kResultOk)
        {
            error = "the processor refused the setting \"" + std::string(row->title) + "\"";
            return false;
        }
    }
    return transferStateToController(error);
}

void PluginHost::setControllerParam(Vst::ParamID id, double normalized)
{
    controller->setParamNormalized(id, normalized);
}

double PluginHost::controllerValue(Vst::ParamID id)
{
    return controller->getParamNormalized(id);
}

int PluginHost::processorSetting(Vst::ParamID id)
{
    const mfk::SettingDef* row = findSettingRow(id);
    if (!row)
        return 0;
    // The processor's state holds the settings away from their defaults; the last entry wins.
    MemoryStream stream;
    std::vector<mfk::StateEntry> entries(mfk::kStateApplyLimit);
    int plain = row->defaultValue;
    if (component->getState(&stream) == kResultOk &&
        stream.seek(0, IBStream::kIBSeekSet, nullptr) == kResultOk)
    {
        const mfk::StateReadResult read = mfk::readState(&stream, entries.data(), entries.size());
        for (size_t e = 0; read.valid && e < read.count; ++e)
            if (entries[e].id == id)
                plain = mfk::settingPlain(*row, entries[e].value);
    }
    return plain;
}

void PluginHost::shutdown()
{
    if (active)
    {
        processor->setProcessing(false);
        component->setActive(false);
        active = false;
    }
    if (componentPoint && controllerPoint)
        mfk::host::disconnect(componentPoint, controllerPoint);
    componentPoint = nullptr;
    controllerPoint = nullptr;
    if (controller)
        controller->setComponentHandler(nullptr);
    if (controllerInitialised)
        controller->terminate();
    if (componentInitialised)
        component->terminate();
    controllerInitialised = componentInitialised = false;
    mapping = nullptr;
    controller = nullptr;
    processor = nullptr;
    component = nullptr;
    hostContext.reset();
    module.reset();
}

} // namespace vxm::barvox::render
