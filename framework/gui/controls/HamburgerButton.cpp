#include "framework/gui/controls/HamburgerButton.h"

#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include <algorithm>

namespace mfk::gui
{

using namespace VSTGUI;

void HamburgerButton::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const int state = getVisualState();
    const CRect view = getViewSize();
    const double m = std::min(view.getWidth(), view.getHeight());
    const double radius = m * 5.0 / 18.0;

    const CColor fill = state == Hover     ? Theme::buttonFillHover
                        : state == Pressed ? Theme::buttonFillPressed
                                           : Theme::buttonFill;
    fillRoundRect(context, view, radius, fill);
    if (isFocusShown())
        strokeRoundRect(context, view, radius, Theme::accent, kFocusRingWidth);
    else
        strokeRoundRect(context, view, radius, state == Hover ? Theme::borderHover : Theme::border,
                        kOutlineWidth);

    const CPoint centre = view.getCenter();
    const CColor bar = state == Normal ? Theme::textDim : Theme::text;
    for (int i = -1; i <= 1; ++i)
    {
        const double y = centre.y + i * m * 2.0 / 9.0;
        drawLine(context, CPoint(centre.x - radius, y), CPoint(centre.x + radius, y), 1.5, bar);
    }
    setDirty(false);
}

} // namespace mfk::gui
