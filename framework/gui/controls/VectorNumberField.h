// An integer within a range in a rounded box: drag up or down, the wheel, or a click that opens
// a text editor (Up and Down step while typing). Its control value is the integer's position in
// the range, 0..1.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/controls/ctextedit.h"

#include <functional>
#include <string>

namespace mfk::gui
{

class VectorNumberField : public VSTGUI::CTextEdit
{
public:
    VectorNumberField(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    void onMouseMoveEvent(VSTGUI::MouseMoveEvent& event) override;
    void onMouseUpEvent(VSTGUI::MouseUpEvent& event) override;
    void onMouseCancelEvent(VSTGUI::MouseCancelEvent& event) override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;
    // While the text editor is open: commits the typed number (or restores the old one after
    // Escape) and closes the editor.
    void looseFocus() override;
    // Only an open editor keeps the focus; focus navigation passes over a closed field.
    bool wantsFocus() const override;
    // Program-side: snaps to the nearest integer of the range, never notifies.
    void setValue(float val) override;
    void platformOnKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    // The two bounds in either order.
    void setRange(int a, int b);
    void setFontSize(double size);
    // Applied to every number the user enters, before the clamp to the range.
    void setValueFilter(std::function<int(int)> filter);
    // While the field holds value it shows text, dimmed, instead of the number ("Organ" for a
    // setting that follows something else); its editor then opens empty, and committing no text
    // enters value. Redraws only when the text changes.
    void setSpecialValue(int value, const std::string& text);
    // The colour of the number; Theme::text unless set.
    void setTextColour(const VSTGUI::CColor& colour);
    // Draws the accent outline as while typing, to mark the field.
    void setFocusHighlight(bool state);
    bool getFocusHighlight() const { return focusHighlight; }
    // What the field shows now, as drawn when not typing.
    std::string shownText() const;

    int getIntValue() const;
    // A user-side change in an edit bracket of its own; true when the number changed.
    bool setIntValue(int n);
    int clampIntValue(int n) const;
    float normalisedFromInt(int n) const;
    // An optional sign and 1 to 10 digits, spaces and tabs around, within +-1,000,000,000.
    static bool parseInteger(const std::string& text, int& out);
    void applyText(const std::string& text);
    // Shows the current number again (in the open editor too).
    void refreshText();
    // Needs an attached frame that is shown (has a platform frame).
    void beginTextEdit();
    // Closes the editor keeping the old number.
    void cancelTextEdit();

    bool isTextEditOpen() const { return getPlatformTextEdit() != nullptr; }
    int getMinValue() const { return minValue; }
    int getMaxValue() const { return maxValue; }

private:
    int32_t minValue = 0;
    int32_t maxValue = 127;
    std::function<int(int)> valueFilter;
    bool cancelled = false;
    bool dragging = false;
    bool pressed = false;
    double pressY = 0.0;
    int32_t pressValue = 0;
    bool hasSpecial = false;
    int32_t specialValue = 0;
    std::string specialText;
    VSTGUI::CColor textColour;
    bool focusHighlight = false;
    bool showsSpecial() const { return hasSpecial && getIntValue() == specialValue; }
};

} // namespace mfk::gui
