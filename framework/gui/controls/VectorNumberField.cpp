#include "framework/gui/controls/VectorNumberField.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{

// Pixels of vertical travel before a press becomes a drag, and per unit while dragging.
constexpr double kDragThreshold = 3.0;
constexpr double kPixelsPerUnit = 6.0;
constexpr long kParseLimit = 1000000000L;

int saturatingAdd(int v, int delta)
{
    const long long sum = static_cast<long long>(v) + delta;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

} // namespace

VectorNumberField::VectorNumberField(const CRect& size, IControlListener* listener, int32_t tag)
    : CTextEdit(size, listener, tag, "0", nullptr, 0), textColour(Theme::text)
{
    setFont(uiFont(kTextSize));
    setFontColor(Theme::text);
    setBackColor(Theme::border);
    setHoriAlign(kCenterText);
    setTransparency(true);
    refreshText();
}

void VectorNumberField::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const CRect view = getViewSize();
    fillRoundRect(context, view, 5.0, Theme::border);
    const bool editing = isTextEditOpen();
    if (editing || focusHighlight)
        strokeRoundRect(context, view, 5.0, Theme::accent, kFocusRingWidth);
    if (!editing)
        drawText(context, shownText(), view, kCenterText, getFont(),
                 showsSpecial() ? Theme::textDim : textColour);
    setDirty(false);
}

void VectorNumberField::onMouseDownEvent(MouseDownEvent& event)
{
    if (isTextEditOpen() || !event.buttonState.isLeft())
        return;
    pressed = true;
    dragging = false;
    pressY = event.mousePosition.y;
    pressValue = getIntValue();
    event.consumed = true;
}

void VectorNumberField::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (!pressed)
        return;
    const double d = pressY - event.mousePosition.y;
    if (!dragging && std::fabs(d) >= kDragThreshold)
    {
        dragging = true;
        beginEdit();
    }
    if (dragging)
        setIntValue(saturatingAdd(pressValue, static_cast<int>(std::lround(d / kPixelsPerUnit))));
    event.consumed = true;
}

void VectorNumberField::onMouseUpEvent(MouseUpEvent& event)
{
    if (!pressed)
        return;
    pressed = false;
    if (dragging)
    {
        dragging = false;
        endEdit();
    }
    else if (!isTextEditOpen())
    {
        beginTextEdit();
    }
    event.consumed = true;
}

void VectorNumberField::onMouseCancelEvent(MouseCancelEvent& event)
{
    if (dragging)
        endEdit();
    dragging = pressed = false;
    event.consumed = true;
}

void VectorNumberField::onMouseWheelEvent(MouseWheelEvent& event)
{
    if (isTextEditOpen() || event.deltaY == 0.0)
        return;
    beginEdit();
    setIntValue(saturatingAdd(getIntValue(), event.deltaY > 0.0 ? 1 : -1));
    endEdit();
    event.consumed = true;
}

void VectorNumberField::onKeyboardEvent(KeyboardEvent& event)
{
    if (isTextEditOpen() && event.type == EventType::KeyDown && event.virt == VirtualKey::Escape)
        cancelled = true;
    CTextEdit::onKeyboardEvent(event);
}

void VectorNumberField::platformOnKeyboardEvent(KeyboardEvent& event)
{
    if (event.type == EventType::KeyDown)
    {
        if (event.virt == VirtualKey::Escape)
        {
            cancelled = true;
        }
        else if (isTextEditOpen() &&
                 (event.virt == VirtualKey::Up || event.virt == VirtualKey::Down))
        {
            int v = getIntValue();
            int typed = 0;
            if (parseInteger(getPlatformTextEdit()->getText().getString(), typed))
                v = typed;
            setIntValue(saturatingAdd(v, event.virt == VirtualKey::Up ? 1 : -1));
            event.consumed = true;
            return;
        }
    }
    CTextEdit::platformOnKeyboardEvent(event);
}

void VectorNumberField::looseFocus()
{
    if (!isTextEditOpen())
    {
        CTextEdit::looseFocus();
        return;
    }
    SharedPointer<VectorNumberField> keep(this);
    const std::string typed = getPlatformTextEdit()->getText().getString();
    const bool wasCancelled = cancelled;
    cancelled = false;
    // With the field's own number back in the editor the base sees no change and stays quiet;
    // the typed text goes through this field's rules instead.
    getPlatformTextEdit()->setText(getText());
    CTextEdit::looseFocus();
    int n = 0;
    if (!wasCancelled && parseInteger(typed, n))
        setIntValue(n);
    else if (!wasCancelled && hasSpecial && typed.find_first_not_of(" \t") == std::string::npos)
        setIntValue(specialValue);
    else
        refreshText();
    invalid();
}

bool VectorNumberField::wantsFocus() const
{
    return isTextEditOpen() && CTextEdit::wantsFocus();
}

void VectorNumberField::setValue(float val)
{
    const double x = std::isnan(val) ? 0.0 : std::clamp(static_cast<double>(val), 0.0, 1.0);
    const auto n =
        static_cast<int>(std::lround(minValue + (static_cast<double>(maxValue) - minValue) * x));
    CControl::setValue(normalisedFromInt(n));
    if (!isTextEditOpen())
        refreshText();
}

void VectorNumberField::setRange(int a, int b)
{
    minValue = std::min(a, b);
    maxValue = std::max(a, b);
    setValue(getValue());
}

void VectorNumberField::setFontSize(double size)
{
    setFont(uiFont(std::max(size, 1.0)));
    invalid();
}

void VectorNumberField::setValueFilter(std::function<int(int)> filter)
{
    valueFilter = std::move(filter);
}

int VectorNumberField::getIntValue() const
{
    const double v = std::clamp(static_cast<double>(getValue()), 0.0, 1.0);
    return static_cast<int>(std::lround(minValue + (static_cast<double>(maxValue) - minValue) * v));
}

bool VectorNumberField::setIntValue(int n)
{
    n = clampIntValue(n);
    if (n == getIntValue())
    {
        refreshText();
        return false;
    }
    SharedPointer<VectorNumberField> keep(this);
    beginEdit();
    CControl::setValue(normalisedFromInt(n));
    refreshText();
    valueChanged();
    endEdit();
    return true;
}

int VectorNumberField::clampIntValue(int n) const
{
    if (valueFilter)
        n = valueFilter(n);
    return std::clamp(n, static_cast<int>(minValue), static_cast<int>(maxValue));
}

float VectorNumberField::normalisedFromInt(int n) const
{
    if (maxValue == minValue)
        return 0.0f;
    return static_cast<float>((static_cast<double>(n) - minValue) /
                              (static_cast<double>(maxValue) - minValue));
}

bool VectorNumberField::parseInteger(const std::string& text, int& out)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const auto last = text.find_last_not_of(" \t");
    const std::string s = text.substr(first, last - first + 1);
    if (s.size() > 11)
        return false;
    const size_t digitsFrom = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (digitsFrom == s.size())
        return false;
    for (size_t i = digitsFrom; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    errno = 0;
    const long value = std::strtol(s.c_str(), nullptr, 10);
    if (errno != 0 || value < -kParseLimit || value > kParseLimit)
        return false;
    out = static_cast<int>(value);
    return true;
}

void VectorNumberField::applyText(const std::string& text)
{
    int n = 0;
    if (parseInteger(text, n))
        setIntValue(n);
    else
        refreshText();
}

void VectorNumberField::refreshText()
{
    setText(UTF8String(showsSpecial() ? std::string() : std::to_string(getIntValue())));
    invalid();
}

void VectorNumberField::setSpecialValue(int value, const std::string& text)
{
    if (hasSpecial && value == specialValue && text == specialText)
        return;
    hasSpecial = true;
    specialValue = value;
    specialText = text;
    if (!isTextEditOpen())
        refreshText();
    invalid();
}

void VectorNumberField::setTextColour(const CColor& colour)
{
    if (colour == textColour)
        return;
    textColour = colour;
    invalid();
}

void VectorNumberField::setFocusHighlight(bool state)
{
    if (state == focusHighlight)
        return;
    focusHighlight = state;
    invalid();
}

std::string VectorNumberField::shownText() const
{
    return showsSpecial() ? specialText : getText().getString();
}

void VectorNumberField::beginTextEdit()
{
    auto* frame = getFrame();
    if (isTextEditOpen() || !frame || !frame->getPlatformFrame())
        return;
    cancelled = false;
    takeFocus();
    invalid();
}

void VectorNumberField::cancelTextEdit()
{
    if (!isTextEditOpen())
        return;
    cancelled = true;
    auto* frame = getFrame();
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    else
        looseFocus();
}

} // namespace mfk::gui
