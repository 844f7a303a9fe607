#include "cviewcontainer.h"

#include "ccolor.h"
#include "cdrawcontext.h"
#include "cframe.h"
#include "events.h"

#include <algorithm>

namespace VSTGUI
{

namespace
{

// Runs a handler with the event's position moved, and restores it afterwards.
template <typename E, typename F> void withPosition(E& event, const CPoint& pos, F&& f)
{
    const CPoint saved = event.mousePosition;
    event.mousePosition = pos;
    f();
    event.mousePosition = saved;
}

} // namespace

CViewContainer::CViewContainer(const CRect& size)
    : CView(size), backgroundColor(std::make_unique<CColor>(0, 0, 0, 255))
{
}

CViewContainer::CViewContainer(const CViewContainer& v)
    : IReference(), CView(v), backgroundColorDrawStyle(v.backgroundColorDrawStyle),
      backgroundColor(std::make_unique<CColor>(*v.backgroundColor))
{
    for (auto* child : v.children)
        if (auto* copy = dynamic_cast<CView*>(child->newCopy()))
            addView(copy);
}

CViewContainer::~CViewContainer() noexcept
{
    for (auto* child : children)
        child->forget();
}

CGraphicsTransform CViewContainer::localTransform() const
{
    return CGraphicsTransform().translate(size.left, size.top);
}

CPoint CViewContainer::toLocal(const CPoint& parentPoint) const
{
    return localTransform().inverse().transform(parentPoint);
}

CRect CViewContainer::toLocal(const CRect& parentRect) const
{
    CRect r(parentRect);
    return localTransform().inverse().transform(r);
}

bool CViewContainer::addView(CView* pView)
{
    return addView(pView, nullptr);
}

bool CViewContainer::addView(CView* pView, CView* pBefore)
{
    if (!pView || pView->getParentView() || pView->isAttached() || isChild(pView))
        return false;
    auto it = pBefore ? std::find(children.begin(), children.end(), pBefore) : children.end();
    children.insert(it, pView);
    if (isAttached())
    {
        pView->attached(this);
        pView->invalid();
    }
    return true;
}

bool CViewContainer::removeView(CView* pView, bool withForget)
{
    auto it = std::find(children.begin(), children.end(), pView);
    if (it == children.end())
        return false;
    if (isAttached())
    {
        pView->invalid();
        if (auto* frame = getFrame())
            frame->viewWillGo(pView);
    }
    if (mouseDownView == pView)
        mouseDownView = nullptr;
    children.erase(std::find(children.begin(), children.end(), pView));
    if (pView->isAttached())
        pView->removed(this);
    if (withForget)
        pView->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget)
{
    while (!children.empty())
        removeView(children.back(), withForget);
    mouseDownView = nullptr;
    return true;
}

bool CViewContainer::changeViewZOrder(CView* view, uint32_t newIndex)
{
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end() || newIndex >= children.size())
        return false;
    children.erase(it);
    children.insert(children.begin() + newIndex, view);
    view->invalid();
    return true;
}

bool CViewContainer::isChild(CView* pView, bool deep) const
{
    for (auto* child : children)
    {
        if (child == pView)
            return true;
        if (deep)
            if (auto* c = child->asViewContainer(); c && c->isChild(pView, true))
                return true;
    }
    return false;
}

CView* CViewContainer::getView(uint32_t index) const
{
    return index < children.size() ? children[index] : nullptr;
}

CView* CViewContainer::getViewAt(const CPoint& where, const GetViewOptions& options) const
{
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!options.getIncludeInvisible() && !child->isVisible())
            continue;
        if (options.getMouseEnabled() && !child->getMouseEnabled())
            continue;
        if (!child->getViewSize().pointInside(local))
            continue;
        if (auto* container = child->asViewContainer())
        {
            if (options.getDeep())
                if (auto* inner = container->getViewAt(local, options))
                    return inner;
            if (!options.getDeep() || options.getIncludeViewContainer())
                return child;
            continue;
        }
        return child;
    }
    return nullptr;
}

void CViewContainer::setBackgroundColor(const CColor& color)
{
    if (*backgroundColor == color)
        return;
    *backgroundColor = color;
    invalid();
}

CColor CViewContainer::getBackgroundColor() const
{
    return *backgroundColor;
}

void CViewContainer::setBackgroundColorDrawStyle(CDrawStyle style)
{
    backgroundColorDrawStyle = style;
    invalid();
}

void CViewContainer::draw(CDrawContext* pContext)
{
    drawRect(pContext, size);
}

void CViewContainer::drawRect(CDrawContext* pContext, const CRect& updateRect)
{
    if (!pContext)
        return;
    CDrawContext::Transform transform(*pContext, localTransform());
    const CRect bounds = localBounds();
    CRect local = toLocal(updateRect);
    local.bound(bounds);
    pContext->saveGlobalState();
    CRect clip;
    pContext->getClipRect(clip);
    clip.bound(local);
    pContext->setClipRect(clip);
    drawBackgroundRect(pContext, clip);
    for (auto* child : children)
        if (child->isVisible() && child->checkUpdate(clip))
            drawChild(pContext, child, clip);
    pContext->restoreGlobalState();
    dirty = false;
}

void CViewContainer::drawChild(CDrawContext* pContext, CView* child, const CRect& updateRect)
{
    pContext->saveGlobalState();
    CRect clip(updateRect);
    clip.bound(child->getViewSize());
    pContext->setClipRect(clip);
    pContext->setGlobalAlpha(pContext->getGlobalAlpha() * child->getAlphaValue());
    child->drawRect(pContext, clip);
    pContext->restoreGlobalState();
}

void CViewContainer::drawBackgroundRect(CDrawContext* pContext, const CRect& updateRect)
{
    if (transparent || !pContext)
        return;
    CRect bounds = localBounds();
    bounds.bound(updateRect);
    // The update area may end anywhere inside a unit (the back ends widen it by a device pixel
    // for anti-aliased edges); snapped to whole units, its edge pixels would keep stale content.
    const CDrawMode mode = pContext->getDrawMode();
    pContext->setDrawMode(kAliasing | kNonIntegralMode);
    pContext->setFillColor(*backgroundColor);
    pContext->drawRect(bounds, kDrawFilled);
    pContext->setDrawMode(mode);
}

bool CViewContainer::isDirty() const
{
    if (dirty)
        return true;
    for (auto* child : children)
        if (child->isVisible() && child->isDirty())
            return true;
    return false;
}

void CViewContainer::invalidRect(const CRect& rect)
{
    if (!isAttachedFlag || !parentView)
        return;
    CRect r(rect);
    localTransform().transform(r);
    r.bound(size);
    if (!r.isEmpty())
        parentView->invalidRect(r);
}

void CViewContainer::setViewSize(const CRect& rect, bool doInvalid)
{
    CView::setViewSize(rect, doInvalid);
    for (auto* child : children)
        child->parentSizeChanged();
}

CView* CViewContainer::childAt(const CPoint& local, bool needsMouse) const
{
    for (auto it = children.rbegin(); it != children.rend(); ++it)
    {
        CView* child = *it;
        if (!child->isVisible() || (needsMouse && !child->getMouseEnabled()))
            continue;
        if (child->hitTest(local))
            return child;
    }
    return nullptr;
}

void CViewContainer::routeMouseDown(MouseDownEvent& event)
{
    mouseDownView = nullptr;
    CView* child = childAt(event.mousePosition, true);
    if (!child)
        return;
    // Keep the child alive if its handler removes it.
    SharedPointer<CView> keep(child);
    child->onMouseDownEvent(event);
    if (event.consumed && !event.ignoreFollowUpMoveAndUpEvents() && isChild(child))
        mouseDownView = child;
}

void CViewContainer::routeMouseMove(MouseMoveEvent& event)
{
    CView* target = mouseDownView ? mouseDownView : childAt(event.mousePosition, true);
    if (!target)
        return;
    SharedPointer<CView> keep(target);
    target->onMouseMoveEvent(event);
}

void CViewContainer::routeMouseUp(MouseUpEvent& event)
{
    CView* target = mouseDownView;
    mouseDownView = nullptr;
    if (!target)
        return;
    SharedPointer<CView> keep(target);
    target->onMouseUpEvent(event);
}

void CViewContainer::routeMouseCancel(MouseCancelEvent& event)
{
    CView* target = mouseDownView;
    mouseDownView = nullptr;
    if (!target)
        return;
    SharedPointer<CView> keep(target);
    target->onMouseCancelEvent(event);
}

void CViewContainer::routeMouseWheel(MouseWheelEvent& event)
{
    CView* child = childAt(event.mousePosition, true);
    if (!child)
        return;
    SharedPointer<CView> keep(child);
    child->onMouseWheelEvent(event);
}

void CViewContainer::onMouseDownEvent(MouseDownEvent& event)
{
    withPosition(event, toLocal(event.mousePosition), [&] { routeMouseDown(event); });
}

void CViewContainer::onMouseMoveEvent(MouseMoveEvent& event)
{
    withPosition(event, toLocal(event.mousePosition), [&] { routeMouseMove(event); });
}

void CViewContainer::onMouseUpEvent(MouseUpEvent& event)
{
    withPosition(event, toLocal(event.mousePosition), [&] { routeMouseUp(event); });
}

void CViewContainer::onMouseCancelEvent(MouseCancelEvent& event)
{
    routeMouseCancel(event);
}

void CViewContainer::onMouseWheelEvent(MouseWheelEvent& event)
{
    withPosition(event, toLocal(event.mousePosition), [&] { routeMouseWheel(event); });
}

CPoint& CViewContainer::localToFrame(CPoint& point) const
{
    point = localTransform().transform(point);
    return CView::localToFrame(point);
}

CPoint& CViewContainer::frameToLocal(CPoint& point) const
{
    CView::frameToLocal(point);
    point = toLocal(point);
    return point;
}

bool CViewContainer::attached(CView* parent)
{
    if (!CView::attached(parent))
        return false;
    for (auto* child : children)
        child->attached(this);
    return true;
}

bool CViewContainer::removed(CView* parent)
{
    if (!isAttachedFlag)
        return false;
    for (auto* child : children)
        if (child->isAttached())
            child->removed(this);
    mouseDownView = nullptr;
    return CView::removed(parent);
}

} // namespace VSTGUI
