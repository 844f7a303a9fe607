#include "framework/gui/controls/VectorCCPicker.h"

#include "framework/core/CcNames.h"
#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include <algorithm>
#include <cmath>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{

constexpr int kMaxCC = 127;
// Vertical drag: two pixels per number.
constexpr double kNumbersPerPixel = 0.5;

std::string numberLine(int n)
{
    return "CC " + std::to_string(n);
}

int clampCC(long long n)
{
    return static_cast<int>(std::clamp<long long>(n, 0, kMaxCC));
}

} // namespace

std::string standardCCName(int n)
{
    const char* name = standardControllerName(n);
    return name ? name : numberLine(n);
}

VectorCCPicker::VectorCCPicker(const CRect& size, IControlListener* listener, int32_t tag)
    : VectorControlBase(size, listener, tag), arcColour(Theme::orange), pointerColour(Theme::orange)
{
    setDefaultValue(0.0f);
    setValue(0.0f);
    setTitle("Target CC");
}

double VectorCCPicker::valueAreaHeight() const
{
    return 2.0 * kStripHeight;
}

int VectorCCPicker::getCC() const
{
    return clampCC(std::lround(getValue() * kMaxCC));
}

void VectorCCPicker::setCC(int n)
{
    setValue(static_cast<float>(clampCC(n)) / kMaxCC);
    invalid();
}

std::string VectorCCPicker::ccName(int n) const
{
    return nameProvider ? nameProvider(n) : standardCCName(n);
}

void VectorCCPicker::setNameProvider(std::function<std::string(int)> provider)
{
    nameProvider = std::move(provider);
    invalid();
}

void VectorCCPicker::setColour(const CColor& colour)
{
    arcColour = pointerColour = colour;
    invalid();
}

void VectorCCPicker::setPointerColour(const CColor& colour)
{
    pointerColour = colour;
    invalid();
}

void VectorCCPicker::changeCC(int n)
{
    n = clampCC(n);
    if (n == getCC())
        return;
    setValue(static_cast<float>(n) / kMaxCC);
    valueChanged();
    invalid();
}

void VectorCCPicker::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const CRect view = getViewSize();
    drawKnob(context, getControlRect(), getValue(), {arcColour, pointerColour, isFocusShown()});
    auto font = uiFont(kSmallTextSize);
    if (showTitle)
        drawText(context, title, CRect(view.left, view.top, view.right, view.top + kStripHeight),
                 kCenterText, font, Theme::textDim);
    const int n = getCC();
    const std::string first = numberLine(n);
    drawText(
        context, first,
        CRect(view.left, view.bottom - 2 * kStripHeight, view.right, view.bottom - kStripHeight),
        kCenterText, font, Theme::text);
    const std::string name = ccName(n);
    if (name != first)
        drawText(context, name,
                 CRect(view.left, view.bottom - kStripHeight, view.right, view.bottom), kCenterText,
                 font, Theme::textDim);
    setDirty(false);
}

void VectorCCPicker::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    takeFocus();
    dragging = true;
    pressY = event.mousePosition.y;
    pressCC = getCC();
    beginEdit();
    event.consumed = true;
}

void VectorCCPicker::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (!dragging)
        return;
    const double steps = std::round((pressY - event.mousePosition.y) * kNumbersPerPixel);
    // Far beyond either end the sum saturates before the clamp.
    changeCC(clampCC(static_cast<long long>(std::clamp(steps, -1e6, 1e6)) + pressCC));
    event.consumed = true;
}

void VectorCCPicker::endDrag(Event& event)
{
    if (!dragging)
        return;
    dragging = false;
    endEdit();
    event.consumed = true;
}

void VectorCCPicker::onMouseUpEvent(MouseUpEvent& event)
{
    endDrag(event);
}

void VectorCCPicker::onMouseCancelEvent(MouseCancelEvent& event)
{
    endDrag(event);
}

void VectorCCPicker::onMouseWheelEvent(MouseWheelEvent& event)
{
    if (event.deltaY == 0.0)
        return;
    beginEdit();
    changeCC(getCC() + (event.deltaY > 0.0 ? 1 : -1));
    endEdit();
    event.consumed = true;
}

void VectorCCPicker::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type != EventType::KeyDown)
        return;
    int delta = 0;
    if (event.virt == VirtualKey::Up || event.virt == VirtualKey::Right)
        delta = 1;
    else if (event.virt == VirtualKey::Down || event.virt == VirtualKey::Left)
        delta = -1;
    else
        return;
    beginEdit();
    changeCC(getCC() + delta);
    endEdit();
    event.consumed = true;
}

} // namespace mfk::gui
