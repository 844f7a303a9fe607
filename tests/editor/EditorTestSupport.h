// The product editor attached off-screen to a real controller, the way a host attaches it: a
// recording component handler, a host frame with a run loop that the tests tick by hand.
#pragma once

#include "host/HostKit.h"
#include "product/BarvoxController.h"
#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"
#include "support/UserFolder.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/platform/offscreen.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mfk::gui
{
class VectorNumberField;
}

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
    // name-100 and name-200: the frame drawn at both zooms, then again at the one it had.
    bool renderScales(const std::string& name);

    // The centre of view in the frame's coordinates, also for a view inside a list.
    static VSTGUI::CPoint centreOf(const VSTGUI::CView* view);
    // A row of a list is scrolled into sight first, as a user would.
    void clickView(const VSTGUI::CView* view);
    // Clicks field open, replaces its number with text and presses Return; false when no text
    // editor opened.
    bool retype(mfk::gui::VectorNumberField* field, const char* text);
    // Menu item index, checked by its title; true when its page is shown then.
    bool openPage(size_t index, const std::string& title, int page);

    // A folder of the user's settings of the fixture's own, made before the editor opens.
    mfk::test::UserFolder userFolder;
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
    // A parameter change at the start of the next block, as the host delivers an edit.
    void set(uint32_t id, double plain);

private:
    EditorFixture& f;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor;
    Steinberg::IPtr<Steinberg::Vst::IConnectionPoint> processorPoint, controllerPoint;
    mfk::host::ProcessBlock block{64};
    bool active = false;
};

// Learn and the organ's status need the processor: only it sees the input and the output.
struct EditorWithProcessor
{
    explicit EditorWithProcessor(double scale = 1.0) : f(scale) {}
    bool ok() const { return f.ok() && processor.ok(); }
    EditorFixture f;
    ProcessorSide processor{f};
};

std::string imagePath(const std::string& name);

using Positions = std::array<int, 9>;
void setManualFromHost(EditorFixture& f, int manual, const Positions& p);
Positions manualOf(EditorFixture& f, int manual);
// "88 8000 000" read digit by digit, spaces skipped.
Positions digitsOf(const char* notation);
bool sameColour(const VSTGUI::CColor& a, const VSTGUI::CColor& b);

} // namespace vxm::barvox::test
