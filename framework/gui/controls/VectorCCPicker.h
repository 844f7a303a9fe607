// Picks a MIDI controller number 0..127 on a rotary knob, with "CC n" and the controller's
// conventional name beneath it; the control value is the number / 127.
#pragma once

#include "framework/gui/controls/VectorControlBase.h"

#include "vstgui/lib/ccolor.h"

#include <functional>
#include <string>

namespace mfk::gui
{

// The conventional name of controller n, or "CC n" for one without a name.
std::string standardCCName(int n);

class VectorCCPicker : public VectorControlBase
{
public:
    VectorCCPicker(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    void onMouseMoveEvent(VSTGUI::MouseMoveEvent& event) override;
    void onMouseUpEvent(VSTGUI::MouseUpEvent& event) override;
    void onMouseCancelEvent(VSTGUI::MouseCancelEvent& event) override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;
    // Two text lines, whatever showValue says.
    double valueAreaHeight() const override;

    int getCC() const;
    // Program-side: clamped, never notifies.
    void setCC(int n);
    std::string ccName(int n) const;
    void setNameProvider(std::function<std::string(int)> provider);
    // Arc and pointer.
    void setColour(const VSTGUI::CColor& colour);
    void setPointerColour(const VSTGUI::CColor& colour);

    bool isDragging() const { return dragging; }

protected:
    // A user-side change; the caller brackets it.
    void changeCC(int n);

private:
    // Release and cancel alike close the drag's edit.
    void endDrag(VSTGUI::Event& event);

    std::function<std::string(int)> nameProvider;
    VSTGUI::CColor arcColour;
    VSTGUI::CColor pointerColour;
    bool dragging = false;
    double pressY = 0.0;
    int32_t pressCC = 0;
};

} // namespace mfk::gui
