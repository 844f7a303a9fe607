// The product editor attached off-screen to a real controller, the way a host attaches it: a
// recording component handler, a host frame with a run loop that the tests tick by hand.
#pragma once

#include "host/HostKit.h"
#include "product/BarvoxController.h"
#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include "vstgui/lib/platform/offscreen.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vxm::barvox::test
{

class EditorFixture
{
public:
    // scale: the editor scale the controller keeps (1.0, 1.5 or 2.0).
    explicit EditorFixture(double scale = 1.0);
    ~EditorFixture();
    EditorFixture(const EditorFixture&) = delete;
    EditorFixture& operator=(const EditorFixture&) = delete;

    bool ok() const { return editor && off && off->isOpen(); }

    // One tick of the editor's parameter poll.
    void poll();
    // Lets the hold of a button's gestures run out, so that their ends reach the host.
    void endHold();
    // What the host delivers from the processor (output parameters) or from automation.
    void setFromHost(uint32_t id, double plain);
    double plain(uint32_t id);

    // Mouse input at points in base units (the layout's coordinates).
    void click(double x, double y);
    void drag(double x, double y, double toX, double toY, int steps = 8);
    bool wheel(double x, double y, double delta);
    void type(const std::string& text) { off->type(text); }

    // The handler's calls since the last clear, as "B112 P112=0.625 E112 ...", a group edit
    // in "[ ... ]".
    std::string calls() const;
    void clearCalls() { handler.calls.clear(); }

    bool render(const std::string& name);

    Steinberg::Vst::HostApplication host;
    mfk::host::ComponentHandler handler;
    mfk::host::RunLoop loop;
    mfk::host::PlugFrame plugFrame{&loop};
    Steinberg::IPtr<BarvoxController> controller;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    BarvoxEditor* editor = nullptr;
    std::unique_ptr<VSTGUI::Offscreen::OffscreenFrame> off;

private:
    VSTGUI::Offscreen::WindowlessScope windowless;
};

// The product's processor connected to a fixture's controller as a host connects them, active,
// with one block of process() input and output.
class ProcessorSide
{
public:
    explicit ProcessorSide(EditorFixture& f);
    ~ProcessorSide();
    ProcessorSide(const ProcessorSide&) = delete;
    ProcessorSide& operator=(const ProcessorSide&) = delete;

    bool ok() const { return active; }
    // One block with controller cc at value on MIDI channel index channel at its input, fed
    // through the thru parameter the controller's MIDI mapping names; the controllers it sent
    // on channel index 0, as (number, value).
    std::vector<std::pair<int, int>> play(int channel, int cc, int value);

private:
    EditorFixture& f;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> processorPoint, controllerPoint;
    mfk::host::ProcessBlock block{64};
    bool active = false;
};

std::string imagePath(const std::string& name);

} // namespace vxm::barvox::test
