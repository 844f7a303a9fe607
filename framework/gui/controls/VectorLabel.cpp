#include "framework/gui/controls/VectorLabel.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

namespace mfk::gui
{

using namespace VSTGUI;

VectorLabel::VectorLabel(const CRect& size, const std::string& text) : CView(size), text(text)
{
    setMouseEnabled(false);
}

void VectorLabel::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    auto font = bold ? uiBoldFont(fontSize) : uiFont(fontSize);
    const CHoriTxtAlign alignment = align == 0 ? kLeftText : align == 1 ? kCenterText : kRightText;
    const CRect view = getViewSize();
    drawText(context, shortened ? fitText(context, text, font, view.getWidth()) : text, view,
             alignment, font, getTextColour());
    setDirty(false);
}

CColor VectorLabel::getTextColour() const
{
    if (hasColour)
        return colour;
    return tone != 0 ? Theme::textDim : Theme::text;
}

void VectorLabel::setText(const std::string& newText)
{
    if (newText == text)
        return;
    text = newText;
    invalid();
}

void VectorLabel::setFontSize(float size)
{
    fontSize = size;
    invalid();
}

void VectorLabel::setBold(bool state)
{
    if (state == bold)
        return;
    bold = state;
    invalid();
}

void VectorLabel::setAlign(int value)
{
    align = value;
    invalid();
}

void VectorLabel::setTone(int value)
{
    tone = value;
    invalid();
}

void VectorLabel::setShortened(bool state)
{
    if (state == shortened)
        return;
    shortened = state;
    invalid();
}

void VectorLabel::setColour(const CColor& value)
{
    colour = value;
    hasColour = true;
    invalid();
}

} // namespace mfk::gui
