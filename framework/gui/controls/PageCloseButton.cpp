#include "framework/gui/controls/PageCloseButton.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

namespace mfk::gui
{

using namespace VSTGUI;

PageCloseButton::PageCloseButton(const CRect& size, IControlListener* listener, int32_t tag)
    : VectorActionButton(size, listener, tag), closeFont(uiBoldFont(20.0))
{
}

void PageCloseButton::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    if (isFocusShown())
        strokeRoundRect(context, getViewSize(), 4.0, Theme::accent, kFocusRingWidth);
    const CColor colour = getVisualState() == Normal ? Theme::text : Theme::accent;
    drawText(context, "X", getViewSize(), kCenterText, closeFont, colour);
    setDirty(false);
}

} // namespace mfk::gui
