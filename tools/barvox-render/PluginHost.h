// Loads the vxm Barvox bundle and drives its processor and controller as a VST 3 host does:
// factory, initialisation with a host context, connection, state hand-over, processing setup,
// the controller's MIDI mapping, and teardown in reverse order.
#pragma once

#include "host/HostKit.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxm::barvox::render
{

class PluginHost
{
public:
    // Controller numbers a host asks the mapping for: 0..127, channel pressure, pitch bend.
    static constexpr int kMappedNumbers = 130;
    static constexpr int kChannels = 16;

    // The bundle layout of this system, checked before the library is loaded so that a message
    // can name what is missing.
    static bool isBundle(std::string path);

    PluginHost() = default;
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    // Loads the bundle, creates, initialises and connects both classes and hands the
    // processor's state to the controller.
    bool open(const std::string& bundlePath, std::string& error);
    // Gives the processor a saved state, then the controller the processor's state.
    bool loadState(const std::vector<uint8_t>& bytes, std::string& error);
    bool saveState(std::vector<char>& bytes, std::string& error);
    // setupProcessing, setActive(true), setProcessing(true).
    bool start(int sampleRate, int blockSize, std::string& error);

    // The parameter the controller's mapping names for a controller number on a channel; asked
    // once per pair and again after the controller announces a changed assignment.
    std::optional<Steinberg::Vst::ParamID> mappedParam(int channel, int number);

    Steinberg::tresult process(Steinberg::Vst::ProcessData& data);

    // The settings that are no host parameters, as the editor edits them: each handed to the
    // processor by the controller's edit message, then the processor's state to the controller
    // so that its copy follows. False with a message when the processor refuses one.
    bool setSettings(const std::vector<std::pair<Steinberg::Vst::ParamID, int>>& plainValues,
                     std::string& error);

    // Host-side parameter edits of the controller.
    void setControllerParam(Steinberg::Vst::ParamID id, double normalized);
    double controllerValue(Steinberg::Vst::ParamID id);
    // A setting outside the host parameters as the processor holds it (from its state).
    int processorSetting(Steinberg::Vst::ParamID id);

private:
    bool transferStateToController(std::string& error);
    void askMapping();
    void shutdown();

    // Declared first so that it goes last: the module outlives every object it made.
    std::unique_ptr<mfk::host::Module> module;
    // The installed SDK's HostApplication counts no references, so it is owned here.
    std::unique_ptr<Steinberg::Vst::HostApplication> hostContext;
    mfk::host::ComponentHandler handler;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
    Steinberg::IPtr<Steinberg::Vst::IMidiMapping> mapping;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    bool componentInitialised = false;
    bool controllerInitialised = false;
    bool active = false;
    bool mappingStale = true;
    std::array<std::array<int64_t, kMappedNumbers>, kChannels> assignments{};
};

} // namespace vxm::barvox::render
