#include "framework/gui/controls/VectorScrollList.h"

#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

#include <algorithm>
#include <cmath>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{
constexpr CCoord kMinThumb = 20.0;
} // namespace

// Drawn over the content at the list's right edge; the list handles its mouse.
class ScrollBarView : public CView
{
public:
    ScrollBarView(const CRect& size, VectorScrollList* list) : CView(size), list(list)
    {
        setMouseEnabled(false);
    }
    CBaseObject* newCopy() const override { return nullptr; }
    void draw(CDrawContext* context) override
    {
        beginVectorDraw(context);
        // The bar's own size is the track's place in the list.
        const CRect track = list->getTrackRect();
        if (!track.isEmpty())
        {
            fillRoundRect(context, track, kBarRadius, Theme::track);
            fillRoundRect(context, list->getThumbRect(), kBarRadius,
                          list->barActive ? Theme::textDim : Theme::border);
        }
        setDirty(false);
    }

private:
    static constexpr CCoord kBarRadius = VectorScrollList::kBarWidth / 2;
    VectorScrollList* list;
};

VectorScrollList::VectorScrollList(const CRect& size) : CViewContainer(size)
{
    setTransparency(true);
    setWantsFocus(true);
    content = new CViewContainer(CRect(0, 0, getContentWidth(), 0));
    content->setTransparency(true);
    addView(content);
    bar = new ScrollBarView(CRect(getWidth() - kBarWidth, 0, getWidth(), getHeight()), this);
    addView(bar);
}

CCoord VectorScrollList::getContentWidth() const
{
    return std::max(0.0, getWidth() - kBarWidth - kBarGap);
}

void VectorScrollList::setContentHeight(CCoord height)
{
    contentHeight = std::max(0.0, height);
    offset = std::clamp(offset, 0.0, getMaxScrollOffset());
    placeContent();
}

CCoord VectorScrollList::getMaxScrollOffset() const
{
    return std::max(0.0, contentHeight - getHeight());
}

void VectorScrollList::setScrollOffset(CCoord y)
{
    const CCoord clamped = std::clamp(y, 0.0, getMaxScrollOffset());
    if (clamped == offset)
        return;
    offset = clamped;
    placeContent();
}

void VectorScrollList::scrollToShow(const CRect& rect)
{
    if (rect.top < offset || rect.getHeight() > getHeight())
        setScrollOffset(rect.top);
    else if (rect.bottom > offset + getHeight())
        setScrollOffset(rect.bottom - getHeight());
}

CRect VectorScrollList::getTrackRect() const
{
    if (!scrollable())
        return CRect();
    return CRect(getWidth() - kBarWidth, 0, getWidth(), getHeight());
}

CRect VectorScrollList::getThumbRect() const
{
    const CRect track = getTrackRect();
    if (track.isEmpty())
        return track;
    const CCoord length =
        std::clamp(track.getHeight() * getHeight() / contentHeight, kMinThumb, track.getHeight());
    const CCoord top = track.top + (track.getHeight() - length) * offset / getMaxScrollOffset();
    return CRect(track.left, top, track.right, top + length);
}

void VectorScrollList::placeContent()
{
    if (content)
        content->setViewSize(CRect(0, -offset, getContentWidth(), contentHeight - offset));
    if (bar)
        bar->invalid();
}

void VectorScrollList::setViewSize(const CRect& rect, bool doInvalid)
{
    CViewContainer::setViewSize(rect, doInvalid);
    if (bar)
        bar->setViewSize(CRect(getWidth() - kBarWidth, 0, getWidth(), getHeight()), doInvalid);
    setContentHeight(contentHeight);
}

CPoint VectorScrollList::toOwn(const CPoint& parentPoint) const
{
    return CPoint(parentPoint.x - getViewSize().left, parentPoint.y - getViewSize().top);
}

void VectorScrollList::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    const CPoint own = toOwn(event.mousePosition);
    const CRect thumb = getThumbRect();
    const CRect track = getTrackRect();
    if (!track.isEmpty() && own.x >= track.left - kBarGap)
    {
        if (own.y < thumb.top || own.y >= thumb.bottom)
            // A press on the track beside the thumb moves a box's height towards it.
            setScrollOffset(offset + (own.y < thumb.top ? -getHeight() : getHeight()));
        drag = Drag::Thumb;
    }
    else
    {
        CViewContainer::onMouseDownEvent(event);
        if (event.consumed)
            return;
        drag = Drag::Background;
    }
    if (auto* frame = getFrame())
        frame->setFocusView(this);
    pressY = own.y;
    pressOffset = offset;
    barActive = true;
    bar->invalid();
    event.consumed = true;
}

void VectorScrollList::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (drag == Drag::None)
    {
        CViewContainer::onMouseMoveEvent(event);
        return;
    }
    const CCoord moved = toOwn(event.mousePosition).y - pressY;
    if (drag == Drag::Background)
        setScrollOffset(pressOffset - moved);
    else
    {
        const CRect track = getTrackRect();
        const CCoord travel = track.getHeight() - getThumbRect().getHeight();
        if (travel > 0)
            setScrollOffset(pressOffset + moved * getMaxScrollOffset() / travel);
    }
    event.consumed = true;
}

bool VectorScrollList::endDrag()
{
    if (drag == Drag::None)
        return false;
    drag = Drag::None;
    barActive = false;
    bar->invalid();
    return true;
}

void VectorScrollList::onMouseUpEvent(MouseUpEvent& event)
{
    if (endDrag())
        event.consumed = true;
    else
        CViewContainer::onMouseUpEvent(event);
}

void VectorScrollList::onMouseCancelEvent(MouseCancelEvent& event)
{
    if (endDrag())
        event.consumed = true;
    else
        CViewContainer::onMouseCancelEvent(event);
}

void VectorScrollList::onMouseWheelEvent(MouseWheelEvent& event)
{
    CViewContainer::onMouseWheelEvent(event);
    if (event.consumed || event.deltaY == 0.0 || !scrollable())
        return;
    setScrollOffset(offset - event.deltaY * wheelStep);
    event.consumed = true;
}

void VectorScrollList::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type != EventType::KeyDown || !scrollable())
        return;
    CCoord to = offset;
    switch (event.virt)
    {
    case VirtualKey::Up:
        to -= wheelStep;
        break;
    case VirtualKey::Down:
        to += wheelStep;
        break;
    case VirtualKey::PageUp:
        to -= getHeight();
        break;
    case VirtualKey::PageDown:
        to += getHeight();
        break;
    case VirtualKey::Home:
        to = 0;
        break;
    case VirtualKey::End:
        to = getMaxScrollOffset();
        break;
    default:
        return;
    }
    setScrollOffset(to);
    event.consumed = true;
}

} // namespace mfk::gui
