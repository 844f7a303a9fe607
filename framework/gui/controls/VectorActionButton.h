// A push button that fires its listener once per click or key press: grey and bordered, or
// green as the primary action.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <string>

namespace mfk::gui
{

class VectorActionButton : public VSTGUI::CControl
{
public:
    // Any style other than Primary draws as Secondary.
    enum ButtonStyle : int32_t
    {
        Secondary = 0,
        Primary = 1
    };
    // 0 in forcedState means: follow the mouse.
    enum ButtonState : int32_t
    {
        Normal = 1,
        Hover = 2,
        Pressed = 3
    };

    VectorActionButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    void onMouseMoveEvent(VSTGUI::MouseMoveEvent& event) override;
    void onMouseUpEvent(VSTGUI::MouseUpEvent& event) override;
    void onMouseCancelEvent(VSTGUI::MouseCancelEvent& event) override;
    void onMouseEnterEvent(VSTGUI::MouseEnterEvent& event) override;
    void onMouseExitEvent(VSTGUI::MouseExitEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    void setLabel(const std::string& text);
    void setFont(double size, bool bold, const VSTGUI::CColor& colour);
    void setStyle(int value);
    void setPrimaryColour(const VSTGUI::CColor& colour);
    void setForcedState(int state);
    void setFocusHighlight(bool highlight);

    int getVisualState() const;
    bool isFocusShown() const;
    const std::string& getLabel() const { return label; }
    int getStyle() const { return style; }

protected:
    // One value change to 1 inside one edit, then back to rest at 0.
    void trigger();

    std::string label;
    int32_t style = Secondary;
    VSTGUI::CColor primaryColour;
    int32_t forcedState = 0;
    bool hovered = false;
    bool pressed = false;
    bool focusHighlight = false;
    bool customFont = false;
    double customFontSize = 13.0;
    bool customFontBold = false;
    VSTGUI::CColor customTextColour;
};

} // namespace mfk::gui
