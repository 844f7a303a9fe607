#include "framework/gui/controls/VectorValueText.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include <cmath>
#include <cstdio>

namespace mfk::gui
{

using namespace VSTGUI;

VectorValueText::VectorValueText(const CRect& size, IControlListener* listener, int32_t tag)
    : CControl(size, listener, tag, nullptr), textColour(Theme::text), font(uiFont(kTextSize))
{
    setMouseEnabled(false);
    setWantsFocus(false);
}

void VectorValueText::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const CHoriTxtAlign alignment = align == kLeftText    ? kLeftText
                                    : align == kRightText ? kRightText
                                                          : kCenterText;
    drawText(context, getText(), getViewSize(), alignment, font, textColour);
    setDirty(false);
}

void VectorValueText::setValue(float val)
{
    // NaN compares unequal, so it always passes; the stored value must not stay NaN.
    if (val == getValue())
        return;
    CControl::setValue(std::isnan(val) ? getMin() : val);
    invalid();
}

void VectorValueText::setTextColour(const CColor& colour)
{
    textColour = colour;
    invalid();
}

void VectorValueText::setFont(double size, bool bold)
{
    font = bold ? uiBoldFont(size) : uiFont(size);
    invalid();
}

void VectorValueText::setFormatter(std::function<std::string(double)> fn)
{
    formatter = std::move(fn);
    invalid();
}

void VectorValueText::setAlign(int value)
{
    align = value;
    invalid();
}

std::string VectorValueText::getText() const
{
    const double v = getValue();
    if (formatter)
        return formatter(v);
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.2f", v);
    return buffer;
}

} // namespace mfk::gui
