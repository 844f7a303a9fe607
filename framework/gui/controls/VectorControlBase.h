// The base of the toolkit's vector-drawn controls: steps, title and value strips, value text,
// keyboard and wheel stepping, and the focus ring rule.
#pragma once

#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/events.h"

#include <functional>
#include <string>

namespace mfk::gui
{

class VectorControlBase : public VSTGUI::CControl
{
public:
    VectorControlBase(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    // Toolkit controls are not cloneable.
    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override = 0;
    void takeFocus() override;
    // Snaps to the step grid before the value is stored.
    void setValue(float val) override;
    // Height kept free at the bottom for the value text.
    virtual double valueAreaHeight() const;

    void setTitle(const std::string& text);
    void setShowTitle(bool show);
    void setShowValue(bool show);
    void setFocusHighlight(bool highlight);
    void setDisplayRange(double min, double max);
    // 0 or less makes the control continuous.
    void setStepCount(int n);
    void setValueFormatter(std::function<std::string(double)> formatter);
    void setUnit(const char* text);

    const std::string& getTitle() const { return title; }
    int32_t getStepCount() const { return stepCount; }
    bool getShowTitle() const { return showTitle; }
    bool getShowValue() const { return showValue; }

    double getDisplayValue() const;
    std::string getValueText() const;
    bool isFocusShown() const;

protected:
    // The view size less the title strip and the value area.
    VSTGUI::CRect getControlRect() const;
    float quantise(float x) const;
    // A change made by the user: clamped, snapped, and announced only when it differs.
    void applyUserValue(double x);
    void stepBy(int steps, double fineStep);
    void handleKeyStep(VSTGUI::KeyboardEvent& event, double fineStep);
    void handleWheelStep(VSTGUI::MouseWheelEvent& event, double fineStep);

    std::string title;
    std::function<std::string(double)> valueFormatter;
    double displayMin = 0.0;
    double displayMax = 1.0;
    bool showTitle = false;
    bool showValue = false;
    bool focusHighlight = false;
    bool hasDisplayRange = false;
    int32_t stepCount = 0;
    std::string unit;
};

} // namespace mfk::gui
