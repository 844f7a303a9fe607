#include "framework/gui/controls/VectorControlBase.h"

#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{

bool nearInteger(double x)
{
    return std::fabs(x - std::round(x)) < 1e-9;
}

std::string printFixed(double v, int precision)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.*f", precision, v);
    return buffer;
}

// What each stepping key does: move by amount steps, or set the value amount (0 or 1).
struct KeyStep
{
    VirtualKey key;
    int amount;
    bool setsValue;
    bool needsSteps;
};

constexpr KeyStep kKeySteps[] = {
    {VirtualKey::Left, -1, false, false},  {VirtualKey::Down, -1, false, false},
    {VirtualKey::Up, 1, false, false},     {VirtualKey::Right, 1, false, false},
    {VirtualKey::PageUp, 10, false, true}, {VirtualKey::PageDown, -10, false, true},
    {VirtualKey::Home, 0, true, true},     {VirtualKey::End, 1, true, true},
};

} // namespace

VectorControlBase::VectorControlBase(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag, nullptr)
{
    setWantsFocus(true);
}

void VectorControlBase::takeFocus()
{
    if (auto* frame = getFrame())
        frame->setFocusView(this);
}

void VectorControlBase::setValue(float val)
{
    // A NaN from the program would otherwise reach the drawing as a thumb or knob position.
    CControl::setValue(std::isnan(val) ? 0.0f : quantise(val));
}

double VectorControlBase::valueAreaHeight() const
{
    return showValue ? kStripHeight : 0.0;
}

void VectorControlBase::setTitle(const std::string& text)
{
    title = text;
    invalid();
}

void VectorControlBase::setShowTitle(bool show)
{
    showTitle = show;
    invalid();
}

void VectorControlBase::setShowValue(bool show)
{
    showValue = show;
    invalid();
}

void VectorControlBase::setFocusHighlight(bool highlight)
{
    focusHighlight = highlight;
    invalid();
}

void VectorControlBase::setDisplayRange(double min, double max)
{
    displayMin = min;
    displayMax = max;
    hasDisplayRange = true;
    invalid();
}

void VectorControlBase::setStepCount(int n)
{
    stepCount = n > 0 ? n : 0;
    if (n > 0)
        setValue(getValue());
    invalid();
}

void VectorControlBase::setValueFormatter(std::function<std::string(double)> formatter)
{
    valueFormatter = std::move(formatter);
    invalid();
}

void VectorControlBase::setUnit(const char* text)
{
    unit = text ? text : "";
    invalid();
}

double VectorControlBase::getDisplayValue() const
{
    return displayMin + (displayMax - displayMin) * getValue();
}

std::string VectorControlBase::getValueText() const
{
    if (valueFormatter)
        return valueFormatter(getDisplayValue());
    std::string text;
    if (stepCount < 1)
    {
        text = formatNumber(getDisplayValue(), displayMax - displayMin);
    }
    else
    {
        const double k = std::round(stepCount * static_cast<double>(getValue()));
        double step = 1.0;
        double v = k;
        if (hasDisplayRange)
        {
            step = (displayMax - displayMin) / stepCount;
            v = displayMin + step * k;
        }
        if (nearInteger(step))
            text = printFixed(std::round(v), 0);
        else
            text = printFixed(v, nearInteger(10.0 * step) ? 1 : 2);
    }
    if (!unit.empty())
        text += " " + unit;
    return text;
}

bool VectorControlBase::isFocusShown() const
{
    if (focusHighlight)
        return true;
    const auto* frame = getFrame();
    return frame && frame->getFocusView() == this;
}

CRect VectorControlBase::getControlRect() const
{
    CRect r = getViewSize();
    if (showTitle)
        r.top = std::min(r.top + kStripHeight, r.bottom - 1.0);
    const double valueHeight = valueAreaHeight();
    if (valueHeight > 0.0)
        r.bottom = std::max(r.bottom - valueHeight, r.top + 1.0);
    return r;
}

float VectorControlBase::quantise(float x) const
{
    if (stepCount <= 0)
        return x;
    const auto steps = static_cast<float>(stepCount);
    return std::round(steps * std::clamp(x, 0.0f, 1.0f)) / steps;
}

void VectorControlBase::applyUserValue(double x)
{
    const float q = quantise(static_cast<float>(std::clamp(x, 0.0, 1.0)));
    if (q == getValue())
        return;
    setValue(q);
    valueChanged();
    invalid();
}

void VectorControlBase::stepBy(int steps, double fineStep)
{
    const double value = getValue();
    if (stepCount < 1)
        applyUserValue(value + steps * fineStep);
    else
        applyUserValue(value + static_cast<double>(steps) / stepCount);
}

void VectorControlBase::handleKeyStep(KeyboardEvent& event, double fineStep)
{
    if (event.type != EventType::KeyDown)
        return;
    const auto* row = std::find_if(std::begin(kKeySteps), std::end(kKeySteps),
                                   [&](const KeyStep& k) { return k.key == event.virt; });
    if (row == std::end(kKeySteps) || (row->needsSteps && stepCount < 1))
        return;
    beginEdit();
    if (row->setsValue)
        applyUserValue(row->amount);
    else
        stepBy(row->amount, fineStep);
    endEdit();
    event.consumed = true;
}

void VectorControlBase::handleWheelStep(MouseWheelEvent& event, double fineStep)
{
    if (event.deltaY == 0.0)
        return;
    beginEdit();
    stepBy(event.deltaY > 0.0 ? 1 : -1, fineStep);
    endEdit();
    event.consumed = true;
}

} // namespace mfk::gui
