#include "framework/gui/controls/VectorActionButton.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

namespace mfk::gui
{

using namespace VSTGUI;

VectorActionButton::VectorActionButton(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag, nullptr), primaryColour(Theme::primaryFill),
      customTextColour(Theme::text)
{
    setWantsFocus(true);
}

void VectorActionButton::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const int state = getVisualState();
    CRect body = getViewSize();
    if (isFocusShown())
    {
        CRect ring = getViewSize();
        ring.inset(0.75, 0.75);
        strokeRoundRect(context, ring, 13.0, Theme::accent, kFocusRingWidth);
        body.inset(3.0, 3.0);
    }
    const double textOffset = state == Pressed ? 1.0 : 0.0;
    body.top += textOffset;

    const bool primary = style == Primary;
    if (primary)
    {
        const CColor fill = state == Hover     ? Theme::primaryFillHover
                            : state == Pressed ? Theme::primaryFillPressed
                                               : primaryColour;
        fillRoundRect(context, body, 10.0, fill);
    }
    else
    {
        const CColor fill = state == Hover     ? Theme::buttonFillHover
                            : state == Pressed ? Theme::buttonFillPressed
                                               : Theme::buttonFill;
        fillRoundRect(context, body, 10.0, fill);
        strokeRoundRect(context, body, 10.0, state == Hover ? Theme::borderHover : Theme::border,
                        kOutlineWidth);
    }

    CRect textRect = body;
    textRect.offset(0.0, textOffset);
    SharedPointer<CFontDesc> font;
    CColor colour;
    if (customFont)
    {
        font = customFontBold ? uiBoldFont(customFontSize) : uiFont(customFontSize);
        colour = customTextColour;
    }
    else if (primary)
    {
        font = uiBoldFont(kTextSize);
        colour = Theme::primaryText;
    }
    else
    {
        font = uiFont(kTextSize);
        colour = Theme::text;
    }
    drawText(context, label, textRect, kCenterText, font, colour);
    setDirty(false);
}

void VectorActionButton::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    hovered = pressed = true;
    if (auto* frame = getFrame())
        frame->setFocusView(this);
    invalid();
    event.consumed = true;
}

void VectorActionButton::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (!pressed)
        return;
    const bool inside = getViewSize().pointInside(event.mousePosition);
    if (inside != hovered)
    {
        hovered = inside;
        invalid();
    }
    event.consumed = true;
}

void VectorActionButton::onMouseUpEvent(MouseUpEvent& event)
{
    if (!pressed)
        return;
    pressed = false;
    hovered = getViewSize().pointInside(event.mousePosition);
    invalid();
    if (hovered)
        trigger();
    event.consumed = true;
}

void VectorActionButton::onMouseCancelEvent(MouseCancelEvent& event)
{
    hovered = pressed = false;
    invalid();
    event.consumed = true;
}

void VectorActionButton::onMouseEnterEvent(MouseEnterEvent& event)
{
    hovered = true;
    invalid();
    event.consumed = true;
}

void VectorActionButton::onMouseExitEvent(MouseExitEvent& event)
{
    hovered = false;
    invalid();
    event.consumed = true;
}

void VectorActionButton::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type != EventType::KeyDown || event.isRepeat)
        return;
    if (event.virt != VirtualKey::Space && event.virt != VirtualKey::Return)
        return;
    trigger();
    event.consumed = true;
}

void VectorActionButton::setLabel(const std::string& text)
{
    label = text;
    invalid();
}

void VectorActionButton::setFont(double size, bool bold, const CColor& colour)
{
    customFont = true;
    customFontSize = size;
    customFontBold = bold;
    customTextColour = colour;
    invalid();
}

void VectorActionButton::setStyle(int value)
{
    style = value;
    invalid();
}

void VectorActionButton::setPrimaryColour(const CColor& colour)
{
    primaryColour = colour;
    invalid();
}

void VectorActionButton::setForcedState(int state)
{
    forcedState = state;
    invalid();
}

void VectorActionButton::setFocusHighlight(bool highlight)
{
    focusHighlight = highlight;
    invalid();
}

int VectorActionButton::getVisualState() const
{
    if (forcedState != 0)
        return forcedState;
    if (pressed && hovered)
        return Pressed;
    return hovered ? Hover : Normal;
}

bool VectorActionButton::isFocusShown() const
{
    if (focusHighlight)
        return true;
    const auto* frame = getFrame();
    return frame && frame->getFocusView() == this;
}

void VectorActionButton::trigger()
{
    // The listener may take the button out of its page.
    SharedPointer<VectorActionButton> keep(this);
    beginEdit();
    setValue(1.0f);
    valueChanged();
    setValue(0.0f);
    endEdit();
    invalid();
}

} // namespace mfk::gui
