#include "framework/gui/controls/VectorVSlider.h"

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

constexpr double kKeyStep = 0.01;
constexpr double kWheelStep = 0.02;
// Values at or below this draw no filled part.
constexpr double kNoFill = 0.002;

} // namespace

VectorVSlider::VectorVSlider(const CRect& size, IControlListener* listener, int32_t tag)
    : VectorControlBase(size, listener, tag), fillColour(Theme::accent), thumbColour(Theme::text)
{
}

double VectorVSlider::getTrackTop() const
{
    return getViewSize().top + thumbRadius + 1.0 + (showTitle ? kStripHeight : 0.0);
}

double VectorVSlider::getTrackBottom() const
{
    const double bottom =
        getViewSize().bottom - thumbRadius - 1.0 - (showValue ? kStripHeight : 0.0);
    return std::max(bottom, getTrackTop() + 1.0);
}

double VectorVSlider::thumbYFor(double v) const
{
    const double tt = getTrackTop();
    const double tb = getTrackBottom();
    return fillDirection == FromTop ? tt + v * (tb - tt) : tb - v * (tb - tt);
}

double VectorVSlider::getThumbY() const
{
    return thumbYFor(getValue());
}

double VectorVSlider::valueAtY(double y) const
{
    const double tt = getTrackTop();
    const double tb = getTrackBottom();
    return fillDirection == FromTop ? (y - tt) / (tb - tt) : (tb - y) / (tb - tt);
}

void VectorVSlider::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const CRect view = getViewSize();
    const double cx = view.left + view.getWidth() / 2.0;
    const double tt = getTrackTop();
    const double tb = getTrackBottom();
    const double half = trackWidth / 2.0;
    const CRect track(cx - half, tt, cx + half, tb);
    fillRoundRect(context, track, half, Theme::track);

    const double thumbY = getThumbY();
    if (std::fabs(tb - tt) > 0.0 && getValue() > kNoFill)
    {
        CRect filled = track;
        if (fillDirection == FromTop)
            filled.bottom = std::max(thumbY, tt + trackWidth);
        else
            filled.top = std::min(thumbY, tb - trackWidth);
        fillRoundRect(context, filled, half, fillColour);
    }

    const CPoint thumb(cx, thumbY);
    if (isFocusShown())
        strokeCircle(context, thumb, thumbRadius + 3.0, Theme::accent, kFocusRingWidth);
    fillCircle(context, thumb, thumbRadius, thumbColour);
    strokeCircle(context, thumb, thumbRadius, Theme::border, kOutlineWidth);

    if (showTitle)
    {
        auto font = uiFont(titleFontSize);
        drawText(context, title, CRect(view.left, view.top, view.right, view.top + kStripHeight),
                 kCenterText, font, Theme::textDim);
    }
    if (showValue)
    {
        auto font = uiFont(valueFontSize);
        drawText(context, getValueText(),
                 CRect(view.left, view.bottom - kStripHeight, view.right, view.bottom), kCenterText,
                 font, Theme::text);
    }
    setDirty(false);
}

void VectorVSlider::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    takeFocus();
    const CRect view = getViewSize();
    const double cx = view.left + view.getWidth() / 2.0;
    const double t = getThumbY();
    const CPoint& p = event.mousePosition;
    const bool onThumb =
        std::fabs(p.y - t) <= thumbRadius + 2.0 && std::fabs(p.x - cx) <= thumbRadius + 4.0;
    grabOffset = onThumb ? p.y - t : 0.0;
    dragging = true;
    beginEdit();
    dragTo(p.y);
    event.consumed = true;
}

void VectorVSlider::dragTo(double y)
{
    applyUserValue(valueAtY(y - grabOffset));
}

void VectorVSlider::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (!dragging)
        return;
    dragTo(event.mousePosition.y);
    event.consumed = true;
}

void VectorVSlider::endDrag(Event& event)
{
    if (!dragging)
        return;
    dragging = false;
    endEdit();
    event.consumed = true;
}

void VectorVSlider::onMouseUpEvent(MouseUpEvent& event)
{
    endDrag(event);
}

void VectorVSlider::onMouseCancelEvent(MouseCancelEvent& event)
{
    endDrag(event);
}

void VectorVSlider::onMouseWheelEvent(MouseWheelEvent& event)
{
    handleWheelStep(event, kWheelStep);
}

void VectorVSlider::onKeyboardEvent(KeyboardEvent& event)
{
    handleKeyStep(event, kKeyStep);
}

void VectorVSlider::setFillDirection(int direction)
{
    fillDirection = direction;
    invalid();
}

void VectorVSlider::setThumbRadius(double radius)
{
    thumbRadius = std::max(radius, 1.0);
    invalid();
}

void VectorVSlider::setTrackWidth(double width)
{
    trackWidth = std::max(width, 1.0);
    invalid();
}

void VectorVSlider::setTitleFontSize(double size)
{
    titleFontSize = std::max(size, 1.0);
    invalid();
}

void VectorVSlider::setValueFontSize(double size)
{
    valueFontSize = std::max(size, 1.0);
    invalid();
}

void VectorVSlider::setFillColour(const CColor& colour)
{
    fillColour = colour;
    invalid();
}

void VectorVSlider::setThumbColour(const CColor& colour)
{
    thumbColour = colour;
    invalid();
}

} // namespace mfk::gui
