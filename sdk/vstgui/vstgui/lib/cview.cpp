#include "cview.h"

#include "cframe.h"
#include "cviewcontainer.h"
#include "events.h"

namespace VSTGUI
{

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::CView(const CView& v)
    : IReference(), CBaseObject(v), size(v.size), mouseableArea(v.mouseableArea),
      alphaValue(v.alphaValue), visible(v.visible), mouseEnabled(v.mouseEnabled),
      focusWanted(v.focusWanted), transparent(v.transparent)
{
}

CView::~CView() noexcept = default;

void CView::draw(CDrawContext* /*pContext*/)
{
    setDirty(false);
}

void CView::drawBackgroundRect(CDrawContext* /*pContext*/, const CRect& /*updateRect*/) {}

void CView::drawRect(CDrawContext* pContext, const CRect& /*updateRect*/)
{
    draw(pContext);
}

bool CView::checkUpdate(const CRect& updateRect) const
{
    return updateRect.rectOverlap(size);
}

bool CView::isDirty() const
{
    return dirty;
}

void CView::setDirty(bool val)
{
    dirty = val;
    if (val)
        CView::invalidRect(size);
}

void CView::invalidRect(const CRect& rect)
{
    if (isAttachedFlag && parentView)
        parentView->invalidRect(rect);
}

void CView::invalid()
{
    CView::invalidRect(size);
}

void CView::setVisible(bool state)
{
    if (state == visible)
        return;
    // Invalidate while visible so both the old and the new look get redrawn.
    if (state)
    {
        visible = true;
        invalid();
    }
    else
    {
        invalid();
        visible = false;
    }
}

bool CView::isVisible() const
{
    return visible && alphaValue > 0.f;
}

void CView::setTransparency(bool val)
{
    if (transparent == val)
        return;
    transparent = val;
    invalid();
}

bool CView::getTransparency() const
{
    return transparent;
}

void CView::setAlphaValue(float alpha)
{
    if (alpha == alphaValue)
        return;
    alphaValue = alpha;
    invalid();
}

float CView::getAlphaValue() const
{
    return alphaValue;
}

void CView::onMouseDownEvent(MouseDownEvent& /*event*/) {}
void CView::onMouseMoveEvent(MouseMoveEvent& /*event*/) {}
void CView::onMouseUpEvent(MouseUpEvent& /*event*/) {}
void CView::onMouseCancelEvent(MouseCancelEvent& /*event*/) {}
void CView::onMouseEnterEvent(MouseEnterEvent& /*event*/) {}
void CView::onMouseExitEvent(MouseExitEvent& /*event*/) {}
void CView::onMouseWheelEvent(MouseWheelEvent& /*event*/) {}
void CView::onKeyboardEvent(KeyboardEvent& /*event*/) {}

void CView::dispatchEvent(Event& event)
{
    switch (event.type)
    {
    case EventType::MouseDown:
        onMouseDownEvent(castMouseDownEvent(event));
        break;
    case EventType::MouseMove:
        onMouseMoveEvent(castMouseMoveEvent(event));
        break;
    case EventType::MouseUp:
        onMouseUpEvent(castMouseUpEvent(event));
        break;
    case EventType::MouseCancel:
        onMouseCancelEvent(castMouseCancelEvent(event));
        break;
    case EventType::MouseEnter:
        onMouseEnterEvent(castMouseEnterEvent(event));
        break;
    case EventType::MouseExit:
        onMouseExitEvent(castMouseExitEvent(event));
        break;
    case EventType::MouseWheel:
        onMouseWheelEvent(castMouseWheelEvent(event));
        break;
    case EventType::KeyDown:
    case EventType::KeyUp:
        onKeyboardEvent(castKeyboardEvent(event));
        break;
    default:
        break;
    }
}

bool CView::hitTest(const CPoint& where, const CButtonState& /*buttons*/)
{
    return mouseableArea.pointInside(where);
}

void CView::setMouseEnabled(bool bEnable)
{
    mouseEnabled = bEnable;
}
bool CView::getMouseEnabled() const
{
    return mouseEnabled;
}
void CView::setMouseableArea(const CRect& rect)
{
    mouseableArea = rect;
}
CRect& CView::getMouseableArea(CRect& rect) const
{
    rect = mouseableArea;
    return rect;
}
const CRect& CView::getMouseableArea() const
{
    return mouseableArea;
}

void CView::setWantsFocus(bool state)
{
    focusWanted = state;
}
bool CView::wantsFocus() const
{
    return focusWanted;
}
void CView::takeFocus() {}
void CView::looseFocus() {}

void CView::setViewSize(const CRect& rect, bool doInvalid)
{
    if (rect == size)
        return;
    if (doInvalid)
        invalid();
    // The mouseable area follows the size unless it was set apart.
    if (mouseableArea == size)
        mouseableArea = rect;
    size = rect;
    if (doInvalid)
        invalid();
}

const CRect& CView::getViewSize() const
{
    return size;
}

CRect CView::getVisibleViewSize() const
{
    CRect r(size);
    for (const CView* p = parentView; p; p = p->parentView)
    {
        CRect bounds(p->getViewSize());
        bounds.originize();
        if (!p->parentView)
            break;
        r.bound(bounds);
    }
    return r;
}

void CView::parentSizeChanged() {}

bool CView::attached(CView* parent)
{
    if (isAttachedFlag)
        return false;
    parentView = parent;
    parentFrame = parent ? parent->getFrame() : nullptr;
    isAttachedFlag = true;
    return true;
}

bool CView::removed(CView* /*parent*/)
{
    if (!isAttachedFlag)
        return false;
    parentView = nullptr;
    parentFrame = nullptr;
    isAttachedFlag = false;
    return true;
}

bool CView::isAttached() const
{
    return isAttachedFlag;
}
CView* CView::getParentView() const
{
    return parentView;
}
CFrame* CView::getFrame() const
{
    return parentFrame;
}

VSTGUIEditorInterface* CView::getEditor() const
{
    return parentFrame ? parentFrame->getEditor() : nullptr;
}

CPoint& CView::localToFrame(CPoint& point) const
{
    if (parentView)
        return parentView->localToFrame(point);
    return point;
}

CPoint& CView::frameToLocal(CPoint& point) const
{
    if (parentView)
        return parentView->frameToLocal(point);
    return point;
}

} // namespace VSTGUI
