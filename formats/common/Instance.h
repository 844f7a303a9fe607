// One instance of the linked plug-in, driven in-process as a VST 3 host drives it: the processor
// component and the edit controller made through the module's factory (found by category),
// initialised with this instance's host context, connected, given and asked for their states,
// set up and activated, and the controller's MIDI mapping asked. A face may hold only one of the
// two (a DSP side without a controller, an editor side without a processor) and connect it to a
// stand-in for the other. Every call here belongs on the main (UI) thread.
#pragma once

#include "formats/common/HostContext.h"
#include "formats/common/LinkedModule.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace mfk::format
{

// Which parameter receives each controller number (0..127), channel pressure (128) and pitch
// bend (129) on each MIDI channel; Vst::kNoParamId where the mapping names none.
struct MidiMap
{
    static constexpr int kChannels = 16;
    static constexpr int kNumbers = 130;
    std::array<std::array<Steinberg::Vst::ParamID, kNumbers>, kChannels> ids;

    MidiMap();
    // The parameter of (channel, number) where number is 0..127, Vst::kAfterTouch or
    // Vst::kPitchBend; kNoParamId for anything else. Inline: asked for every controller message.
    Steinberg::Vst::ParamID find(int channel, int number) const noexcept
    {
        if (channel < 0 || channel >= kChannels)
            return Steinberg::Vst::kNoParamId;
        if (number == Steinberg::Vst::kAfterTouch)
            number = 128;
        else if (number == Steinberg::Vst::kPitchBend)
            number = 129;
        else if (number < 0 || number > 127)
            return Steinberg::Vst::kNoParamId;
        return ids[static_cast<size_t>(channel)][static_cast<size_t>(number)];
    }
};

class Instance
{
public:
    enum Parts
    {
        kProcessor = 1,
        kController = 2,
        kBoth = 3,
    };

    explicit Instance(std::string hostName = "vxm in-process host");
    ~Instance(); // deactivates, disconnects and terminates what it made
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Makes and initialises the parts asked for; with both, connects them directly (each
    // message is delivered inside the sender's call) and gives the controller the processor's
    // state. False with a line in error.
    bool open(Parts parts, std::string& error);
    // Connects the one part held to a stand-in for the other (a face's bridge).
    bool connectTo(Steinberg::Vst::IConnectionPoint* peer);

    // Processor: setupProcessing (32-bit samples) and setActive(true), setProcessing(true).
    bool start(double sampleRate, Steinberg::int32 maxFrames, std::string& error,
               Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    void stop();

    // The processor's state bytes (the format barvox-render --state reads), and setting them,
    // which also hands them to the controller when there is one. False when refused.
    bool processorState(std::vector<uint8_t>& bytes);
    bool setProcessorState(const uint8_t* bytes, size_t size);
    // The controller's own state (the editor's scale).
    bool controllerState(std::vector<uint8_t>& bytes);
    bool setControllerState(const uint8_t* bytes, size_t size);
    // The processor's state again to the controller, as a host does after a change it did not
    // see (the processor changed a setting itself).
    bool syncControllerToProcessor();

    // An edit of a parameter or a setting handed to the processor by the edit message, as the
    // controller sends it: for a face without a controller. The message comes from the pool, so
    // this may also run on the real-time thread between two process calls.
    bool sendEdit(Steinberg::Vst::ParamID id, double normalized) noexcept;

    // The controller's mapping, asked for every channel and number.
    MidiMap askMidiMapping();

    // Handles to the parts, null for a part not held.
    Steinberg::Vst::IComponent* component() const { return componentPtr.get(); }
    Steinberg::Vst::IAudioProcessor* processor() const { return processorPtr.get(); }
    Steinberg::Vst::IEditController* controller() const { return controllerPtr.get(); }
    Steinberg::Vst::IConnectionPoint* processorConnection() const { return componentPoint.get(); }
    Steinberg::Vst::IConnectionPoint* controllerConnection() const { return controllerPoint.get(); }
    HostContext& hostContext() { return context; }
    bool active() const { return isActive; }

private:
    void close();

    // Declared first so that it goes last: the module outlives every object it made.
    LinkedModule module;
    HostContext context;
    Steinberg::IPtr<Steinberg::Vst::IComponent> componentPtr;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processorPtr;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controllerPtr;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> componentPoint, controllerPoint;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> peerPoint; // a face's stand-in
    bool componentInitialised = false, controllerInitialised = false;
    bool connected = false, isActive = false;
};

} // namespace mfk::format
