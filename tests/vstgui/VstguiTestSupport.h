// Test helpers for the VSTGUI stand-in: a frame rendered off-screen, a listener and a view that
// record what reaches them.
#pragma once

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/platform/offscreen.h"

#include <memory>
#include <string>
#include <vector>

namespace vgtest
{

// A frame of size (in base units) at zoom, open off-screen; closed at the end.
struct OffscreenFixture
{
    explicit OffscreenFixture(const VSTGUI::CRect& size = VSTGUI::CRect(0, 0, 200, 100),
                              double zoom = 1.0);
    ~OffscreenFixture();

    VSTGUI::CFrame* frame;
    std::unique_ptr<VSTGUI::Offscreen::OffscreenFrame> off;
};

// Everything a listener hears, in order: "begin", "change <value>", "end".
struct RecordingListener : VSTGUI::IControlListener
{
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;
    std::vector<std::string> log;
};

// A control that records the mouse and key events it gets, with positions, and consumes
// presses so that it receives the following moves and the release.
class RecordingView : public VSTGUI::CControl
{
public:
    RecordingView(const VSTGUI::CRect& size, std::vector<std::string>* log, std::string name);
    void draw(VSTGUI::CDrawContext*) override {}
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    void onMouseMoveEvent(VSTGUI::MouseMoveEvent& event) override;
    void onMouseUpEvent(VSTGUI::MouseUpEvent& event) override;
    void onMouseEnterEvent(VSTGUI::MouseEnterEvent& event) override;
    void onMouseExitEvent(VSTGUI::MouseExitEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;
    void takeFocus() override;
    void looseFocus() override;

    VSTGUI::CPoint lastPosition;

private:
    void record(const std::string& what, const VSTGUI::CPoint* where = nullptr);
    std::vector<std::string>* log;
    std::string name;
};

// A container that records its own enter and exit.
class RecordingContainer : public VSTGUI::CViewContainer
{
public:
    RecordingContainer(const VSTGUI::CRect& size, std::vector<std::string>* log, std::string name);
    void onMouseEnterEvent(VSTGUI::MouseEnterEvent& event) override;
    void onMouseExitEvent(VSTGUI::MouseExitEvent& event) override;

private:
    std::vector<std::string>* log;
    std::string name;
};

std::string imagePath(const std::string& name);

} // namespace vgtest
