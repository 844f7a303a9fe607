/*
 * Connects a platform window to a tree of views: it turns window events into calls on the views,
 * tracks focus and the views under the mouse, and paints the tree with the focus ring, text field
 * and menu on top. Input is ignored before open succeeds and after close. Positions arrive in
 * window pixels, and the zoom separates them from the local coordinates of the children. An open
 * menu gets clicks and keys first, then the text field, then the views. Handlers may change or
 * close the frame while they run, so state is updated before calls and references are held across
 * them.
 */
#include "cframe.h"

#include "cdrawcontext.h"
#include "controls/ctextedit.h"
#include "events.h"
#include "platform/common/frameimpl.h"
#if defined(_WIN32)
#include "platform/win32/win32platform.h"
#else
#include "platform/linux/x11backend.h"
#endif
#include "platform/offscreen.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace VSTGUI
{

namespace
{

// Position of frame point p in the coordinates of view's parent (those of its view size).
CPoint inParentOf(const CView* view, CPoint p)
{
    // The frame itself is left out, because p is already in its coordinates. The chain is gathered
    // from the inside out and applied in reverse, since each toLocal expects the coordinates of
    // the container's parent.
    std::vector<const CViewContainer*> chain;
    for (const CView* v = view->getParentView(); v && v->getParentView(); v = v->getParentView())
        if (auto* c = v->asViewContainer())
            chain.push_back(c);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->toLocal(p);
    return p;
}

bool contains(const CView* ancestor, const CView* view)
{
    // The walk starts at view itself, so a view counts as containing itself.
    for (const CView* v = view; v; v = v->getParentView())
        if (v == ancestor)
            return true;
    return false;
}

// Sends exits and enters to the views that the mouse left and reached at pixelPos.
void updateMouseViews(CFrame& frame, const CPoint& pixelPos, const Modifiers& modifiers,
                      const MouseEventButtonState& buttons);

void collectFocusable(CView* view, std::vector<CView*>& out)
{
    // A hidden container returns here too, which keeps its whole subtree out of the tab order.
    if (!view->isVisible())
        return;
    if (auto* c = view->asViewContainer())
    {
        // Containers are searched but not listed themselves; the order of the children becomes the
        // tab order.
        c->forEachChild([&](CView* child) { collectFocusable(child, out); });
        return;
    }
    if (view->wantsFocus())
        out.push_back(view);
}

} // namespace

SharedPointer<IPlatformTextEdit> CFrame::Impl::openTextEdit(CFrame& frame,
                                                            IPlatformTextEditCallback* callback)
{
    if (!platformFrame || closing || !callback)
        return nullptr;
    if (textEdit)
    {
        // The callback below can close the old field, so a reference keeps it alive for the
        // comparison that follows.
        SharedPointer<InFrameTextEdit> old = textEdit;
        // A callback that is merely reopening its own field is not told that it lost the focus.
        if (auto* cb = old->getCallback(); cb && cb != callback)
            cb->platformLooseFocus(false);
        // The callback may have closed the field already or opened another one; only the same
        // field is closed here.
        if (textEdit == old)
            closeTextEdit(frame, old);
    }
    CFrame* f = &frame;
    // The repaint function captures the frame and looks the field up when called. Capturing the
    // field would make it hold a reference to itself.
    textEdit = makeOwned<InFrameTextEdit>(callback,
                                          [f]
                                          {
                                              if (auto& te = f->impl().textEdit)
                                                  f->invalidRect(te->getRect());
                                          });
    frame.invalidRect(textEdit->getRect());
    return textEdit.get();
}

void CFrame::Impl::closeTextEdit(CFrame& frame, IPlatformTextEdit* edit)
{
    // An edit that has already been replaced is ignored, so a late close cannot take away the
    // newer field.
    if (!textEdit || textEdit.get() != edit)
        return;
    frame.invalidRect(textEdit->getRect());
    // Others may still hold a reference to the edit, so it is detached and not just released.
    textEdit->detach();
    textEdit = nullptr;
}

void CFrame::Impl::endTextEdit(CFrame& frame)
{
    if (!textEdit)
        return;
    // Losing the focus may make the callback close the field itself, hence the reference and the
    // second check before closing.
    SharedPointer<InFrameTextEdit> te = textEdit;
    if (auto* cb = te->getCallback())
        cb->platformLooseFocus(false);
    if (textEdit == te)
        closeTextEdit(frame, te);
}

void CFrame::Impl::openMenu(CFrame& frame, COptionMenu* m, const CPoint& location)
{
    // There is one menu at a time; the earlier one is told that nothing was chosen.
    if (menu)
        closeMenu(frame, -1);
    menu = std::make_unique<MenuOverlay>(m, location, frame.localBounds());
    frame.invalidRect(menu->getRect());
}

void CFrame::Impl::closeMenu(CFrame& frame, int32_t row)
{
    if (!menu)
        return;
    // The overlay is moved out first, so menu is already empty when popupClosed runs and that call
    // can open another menu.
    std::unique_ptr<MenuOverlay> overlay = std::move(menu);
    frame.invalidRect(overlay->getRect());
    // This reference keeps the option menu alive after the overlay is destroyed and through
    // popupClosed. A row of -1 means no choice.
    SharedPointer<COptionMenu> m(overlay->getMenu());
    overlay.reset();
    m->popupClosed(row);
}

CFrame::CFrame(const CRect& inSize, VSTGUIEditorInterface* pEditor)
    : CViewContainer(inSize), pImpl(std::make_unique<Impl>())
{
    pImpl->editor = pEditor;
    parentFrame = this;
}

CFrame::~CFrame() noexcept
{
    // The flag goes up first so that no text field can be opened during teardown. The lists and
    // pointers to views are emptied before the children go, and the platform frame goes last
    // because leaving children may still ask for repaints.
    pImpl->closing = true;
    pImpl->menu.reset();
    if (pImpl->textEdit)
        pImpl->textEdit->detach();
    pImpl->textEdit = nullptr;
    pImpl->mouseViews.clear();
    pImpl->focusView = nullptr;
    CViewContainer::removeAll(true);
    pImpl->platformFrame.reset();
}

bool CFrame::open(void* pSystemWindow, PlatformType systemWindowType, IPlatformFrameConfig* config)
{
    // A frame opens once: neither an open frame nor a closed one can be opened again.
    if (pImpl->platformFrame || pImpl->closing)
        return false;
    if (Offscreen::windowless())
        return openWith(std::make_unique<OffscreenPlatformFrame>(size));
#if defined(_WIN32)
    (void)config;
    if (systemWindowType == PlatformType::kDefaultNative)
        systemWindowType = PlatformType::kHWND;
    if (systemWindowType != PlatformType::kHWND || !pSystemWindow)
        return false;
    CRect pixels(size);
    pixels.makeIntegral();
    return openWith(Win32::createWindow(pSystemWindow, pixels, *this));
#else
    if (systemWindowType == PlatformType::kDefaultNative)
        systemWindowType = PlatformType::kX11EmbedWindowID;
    if (systemWindowType != PlatformType::kX11EmbedWindowID || !pSystemWindow)
        return false;
    const auto id = reinterpret_cast<uintptr_t>(pSystemWindow);
    // X11 window ids have 32 bits. A larger value is refused because the cast would cut it down to
    // another id: 0x100000001 would become 1.
    if (id > 0xFFFFFFFFu)
        return false;
    CRect pixels(size);
    pixels.makeIntegral();
    return openWith(X11::createWindow(static_cast<uint32_t>(id), pixels, *this, config));
#endif
}

bool CFrame::openWith(std::unique_ptr<IPlatformFrame> platformFrame)
{
    // A null platform frame means the window could not be made; the frame then stays unopened.
    if (!platformFrame || pImpl->platformFrame || pImpl->closing)
        return false;
    // This is stored before attached runs, so views can already invalidate or open a text field
    // while being attached.
    pImpl->platformFrame = std::move(platformFrame);
    attached(this);
    invalid();
    return true;
}

bool CFrame::attached(CView* /*parent*/)
{
    if (isAttachedFlag)
        return false;
    isAttachedFlag = true;
    // The frame is the root: walks up through getParentView end here, and inParentOf relies on
    // that.
    parentView = nullptr;
    parentFrame = this;
    for (auto* child : children)
        child->attached(this);
    return true;
}

void CFrame::close()
{
    if (pImpl->closing)
        return;
    pImpl->menu.reset();
    // Focus and text field end before closing is set, so the focused view still gets looseFocus
    // and the callback can still take the typed text. An open menu is dropped without a
    // popupClosed call.
    setFocusView(nullptr);
    pImpl->activeFocusView = nullptr;
    pImpl->endTextEdit(*this);
    pImpl->closing = true;
    pImpl->mouseViews.clear();
    removeAll(true);
    CViewContainer::removed(nullptr);
    // The frame remains its own parentFrame after removed has run.
    parentFrame = this;
    pImpl->platformFrame.reset();
    // This gives up a reference and may delete the frame, so nothing may follow it.
    forget();
}

CGraphicsTransform CFrame::localTransform() const
{
    return CGraphicsTransform().scale(pImpl->zoom, pImpl->zoom);
}

bool CFrame::setZoom(double zoomFactor)
{
    // The negated comparison also rejects NaN, and isfinite rejects infinity.
    if (!(zoomFactor > 0.) || !std::isfinite(zoomFactor))
        return false;
    if (zoomFactor == pImpl->zoom)
        return true;
    // The size is in pixels and already contains the old zoom, so only the ratio is applied. Going
    // from 1.5 to 2 turns a width of 300 into 400.
    const double factor = zoomFactor / pImpl->zoom;
    CRect newSize(size.left, size.top, size.left + size.getWidth() * factor,
                  size.top + size.getHeight() * factor);
    // The zoom is set before the resize so that code run by setViewSize sees the new value. Unlike
    // setSize, this does not ask the editor.
    pImpl->zoom = zoomFactor;
    setViewSize(newSize, false);
    invalid();
    return true;
}

double CFrame::getZoom() const
{
    return pImpl->zoom;
}

double CFrame::getScaleFactor() const
{
    return 1.;
}

bool CFrame::setSize(CCoord width, CCoord height)
{
    if (!(width > 0.) || !(height > 0.))
        return false;
    CRect newSize(size.left, size.top, size.left + width, size.top + height);
    if (newSize == size)
        return true;
    // The editor can refuse, in which case nothing has changed yet. An unchanged size returns
    // earlier without asking it.
    if (pImpl->editor && !pImpl->editor->beforeSizeChange(newSize, size))
        return false;
    setViewSize(newSize);
    return true;
}

bool CFrame::getSize(CRect& pSize) const
{
    pSize = size;
    return true;
}

bool CFrame::getSize(CRect* pSize) const
{
    if (!pSize)
        return false;
    *pSize = size;
    return true;
}

void CFrame::setViewSize(const CRect& rect, bool doInvalid)
{
    CViewContainer::setViewSize(rect, doInvalid);
    if (pImpl->platformFrame)
        pImpl->platformFrame->setSize(size);
    // The menu was placed within the old bounds, so a resize closes it without a choice.
    if (pImpl->menu)
        pImpl->closeMenu(*this, -1);
}

void CFrame::setFocusView(CView* pView)
{
    // While a change is under way, calls from looseFocus or takeFocus are ignored as long as a
    // focus view is set.
    if (pView == pImpl->focusView || (pImpl->inSetFocus && pImpl->focusView))
        return;
    if (pView && (pView == this || !pView->isAttached() || pView->getFrame() != this))
        return;
    // In an inactive frame the view is only remembered, and gets the focus when onActivate runs
    // with true.
    if (!pImpl->active)
    {
        pImpl->activeFocusView = pView;
        return;
    }
    pImpl->inSetFocus = true;
    // The old view is kept alive through its own looseFocus. The new one is stored before that
    // call, so getFocusView already returns it there.
    SharedPointer<CView> old(pImpl->focusView);
    pImpl->focusView = pView;
    if (old)
    {
        old->invalid();
        old->looseFocus();
    }
    // The pointer is read again because looseFocus may have removed the new view, and viewWillGo
    // then clears it. A view that does not want focus stays stored but gets no takeFocus.
    if (pImpl->focusView && pImpl->focusView->wantsFocus())
    {
        pImpl->focusView->invalid();
        pImpl->focusView->takeFocus();
    }
    pImpl->inSetFocus = false;
}

CView* CFrame::getFocusView() const
{
    return pImpl->focusView;
}

void CFrame::onActivate(bool state)
{
    Impl& d = *pImpl;
    if (d.active == state || d.closing)
        return;
    if (state)
    {
        // This must come before setFocusView, which would otherwise only store the view again.
        d.active = true;
        CView* restore = d.activeFocusView;
        d.activeFocusView = nullptr;
        if (restore)
            setFocusView(restore);
        return;
    }
    // Keys go elsewhere now: a field being typed in ends with what was typed.
    d.endTextEdit(*this);
    // The focus is cleared while the frame is still active, so the view really gets looseFocus. It
    // is remembered only afterwards, for the next activation.
    CView* had = d.focusView;
    setFocusView(nullptr);
    d.activeFocusView = had;
    d.active = false;
}

bool CFrame::isActive() const
{
    return pImpl->active;
}

bool CFrame::isWindowActive() const
{
    return pImpl->windowActive;
}

bool CFrame::advanceNextFocusView(CView* oldFocus, bool reverse)
{
    std::vector<CView*> views;
    forEachChild([&](CView* child) { collectFocusable(child, views); });
    if (views.empty())
        return false;
    // This start applies when oldFocus is null or not in the list: the first view, or the last in
    // reverse.
    size_t next = reverse ? views.size() - 1 : 0;
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i] == oldFocus)
        {
            // Adding the size before subtracting 1 keeps the unsigned index from going below zero.
            // With three views, going back from 0 gives (0 + 2) % 3 = 2, the last one.
            next = reverse ? (i + views.size() - 1) % views.size() : (i + 1) % views.size();
            break;
        }
    setFocusView(views[next]);
    return true;
}

void CFrame::setFocusDrawingEnabled(bool state)
{
    pImpl->focusDrawing = state;
    invalid();
}
bool CFrame::focusDrawingEnabled() const
{
    return pImpl->focusDrawing;
}
void CFrame::setFocusColor(const CColor& color)
{
    pImpl->focusColor = color;
}
CColor CFrame::getFocusColor() const
{
    return pImpl->focusColor;
}
void CFrame::setFocusWidth(CCoord width)
{
    pImpl->focusWidth = width;
}
CCoord CFrame::getFocusWidth() const
{
    return pImpl->focusWidth;
}

void CFrame::enableTooltips(bool state, uint32_t delayTimeInMs)
{
    pImpl->tooltips = state;
    pImpl->tooltipDelay = delayTimeInMs;
}
bool CFrame::tooltipsEnabled() const
{
    return pImpl->tooltips;
}
uint32_t CFrame::getTooltipDelay() const
{
    return pImpl->tooltipDelay;
}

void CFrame::beginEdit(int32_t index)
{
    if (pImpl->editor)
        pImpl->editor->beginEdit(index);
}

void CFrame::endEdit(int32_t index)
{
    if (pImpl->editor)
        pImpl->editor->endEdit(index);
}

VSTGUIEditorInterface* CFrame::getEditor() const
{
    return pImpl->editor;
}

IPlatformFrame* CFrame::getPlatformFrame() const
{
    return pImpl->platformFrame.get();
}

void CFrame::invalid()
{
    // The frame's size is already in pixels, so no zoom is applied here, unlike in invalidRect.
    if (pImpl->platformFrame)
        pImpl->platformFrame->invalidRect(size);
}

void CFrame::invalidRect(const CRect& rect)
{
    if (!pImpl->platformFrame)
        return;
    // The rect comes in local coordinates. At zoom 2, an area from 10 to 20 becomes 20 to 40 and
    // is widened to 19 to 41 before being cut to the frame.
    CRect r(rect);
    localTransform().transform(r);
    // Anti-aliased edges reach into the next pixel.
    r.extend(1., 1.);
    r.bound(size);
    if (!r.isEmpty())
        pImpl->platformFrame->invalidRect(r);
}

bool CFrame::removeView(CView* pView, bool withForget)
{
    return CViewContainer::removeView(pView, withForget);
}

bool CFrame::removeAll(bool withForget)
{
    return CViewContainer::removeAll(withForget);
}

CPoint& CFrame::localToFrame(CPoint& point) const
{
    // The frame ends the conversion up the tree, so the point is final. The zoom is not part of
    // it.
    return point;
}
CPoint& CFrame::frameToLocal(CPoint& point) const
{
    return point;
}

void CFrame::viewWillGo(CView* view)
{
    if (!view)
        return;
    // The test also matches when a container around the remembered view goes, so onActivate cannot
    // restore a view that has left.
    if (pImpl->activeFocusView && contains(view, pImpl->activeFocusView))
        pImpl->activeFocusView = nullptr;
    if (pImpl->focusView && contains(view, pImpl->focusView))
    {
        // During a focus change setFocusView would return at once, so the pointer is cleared
        // directly and the view gets no looseFocus.
        if (pImpl->inSetFocus)
            pImpl->focusView = nullptr;
        else
            setFocusView(nullptr);
    }
    auto& mv = pImpl->mouseViews;
    // Leaving views are dropped without an exit event.
    for (auto it = mv.begin(); it != mv.end();)
        it = contains(view, it->get()) ? mv.erase(it) : it + 1;
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& dirty)
{
    if (!context || pImpl->closing)
        return;
    // Code run while drawing may close the frame, which gives up a reference; this one keeps the
    // object valid to the end.
    SharedPointer<CFrame> keep(this);
    CRect d(dirty);
    d.bound(size);
    if (d.isEmpty())
        return;
    context->saveGlobalState();
    // The clip is set before the zoom is applied, because d is in pixels.
    context->setClipRect(d);
    drawRect(context, d);
    {
        // The overlays use local coordinates and need the zoom. The block ends before
        // restoreGlobalState so that the transform is popped first.
        CDrawContext::Transform transform(*context, localTransform());
        CView* focus = pImpl->focusView;
        if (pImpl->focusDrawing && focus && focus->isVisible() && focus->wantsFocus())
        {
            // A view's size is given in its parent's coordinates, so the corner has to be carried
            // up to the frame.
            CPoint topLeft = focus->getViewSize().getTopLeft();
            focus->localToFrame(topLeft);
            CRect r(topLeft, focus->getViewSize().getSize());
            // A stroke is centred on its path. Moving the path out by half the width puts the ring
            // just outside the view: a width of 2 moves it by 1 and covers 0 to 2 beyond the edge.
            r.extend(pImpl->focusWidth / 2., pImpl->focusWidth / 2.);
            context->setDrawMode(kAntiAliasing | kNonIntegralMode);
            context->setFrameColor(pImpl->focusColor);
            context->setLineWidth(pImpl->focusWidth);
            context->setLineStyle(kLineSolid);
            context->drawRect(r, kDrawStroked);
        }
        // The menu is drawn last so that it covers the text field, the ring and the views.
        if (pImpl->textEdit)
            pImpl->textEdit->draw(context);
        if (pImpl->menu)
            pImpl->menu->draw(context);
    }
    context->restoreGlobalState();
}

void CFrame::platformOnEvent(Event& event)
{
    if (!pImpl->platformFrame || pImpl->closing)
        return;
    // A handler may close the frame, so a reference is held until the dispatch is over.
    SharedPointer<CFrame> keep(this);
    switch (event.type)
    {
    case EventType::KeyDown:
    case EventType::KeyUp:
        dispatchKeyboard(castKeyboardEvent(event));
        break;
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
    case EventType::MouseCancel:
    case EventType::MouseEnter:
    case EventType::MouseExit:
    case EventType::MouseWheel:
        dispatchMouse(event);
        break;
    default:
        break;
    }
}

void CFrame::platformOnActivate(bool state)
{
    if (!pImpl->platformFrame || pImpl->closing)
        return;
    SharedPointer<CFrame> keep(this);
    onActivate(state);
}

// No view here follows the window's state (VSTGUI tells only views that ask for it); the frame
// keeps it.
void CFrame::platformOnWindowActivate(bool state)
{
    pImpl->windowActive = state;
}

void CFrame::dispatchMouse(Event& event)
{
    Impl& d = *pImpl;
    CPoint pixel;
    Modifiers modifiers;
    MouseEventButtonState buttons;
    if (auto* pe = asMousePositionEvent(event))
    {
        pixel = pe->mousePosition;
        modifiers = pe->modifiers;
    }
    if (auto* me = asMouseEvent(event))
        buttons = me->buttonState;
    // The menu and the text field are tested in local coordinates, while the views' handlers get
    // the event with its pixel position.
    const CPoint local = toLocal(pixel);

    switch (event.type)
    {
    case EventType::MouseDown:
    {
        auto& e = castMouseDownEvent(event);
        if (d.menu)
        {
            // The menu takes every press: one outside closes it, one on a selectable row only
            // highlights that row. The choice is made on release.
            const int32_t row = d.menu->rowAt(local);
            if (row < 0)
                d.closeMenu(*this, -1);
            else if (d.menu->isSelectable(row))
            {
                d.menu->setHover(row);
                invalidRect(d.menu->getRect());
            }
            e.consumed = true;
            return;
        }
        if (d.textEdit)
        {
            if (d.textEdit->getRect().pointInside(local))
            {
                d.textEdit->onMouseDown(local, e.clickCount);
                e.consumed = true;
                return;
            }
            // A click elsewhere takes the focus from the field, as from a native one.
            d.endTextEdit(*this);
        }
        // This comes after the text field has ended, since its callback may have changed which
        // views exist.
        updateMouseViews(*this, pixel, modifiers, buttons);
        CViewContainer::onMouseDownEvent(e);
        break;
    }
    case EventType::MouseMove:
    {
        auto& e = castMouseMoveEvent(event);
        if (d.menu)
        {
            const int32_t row = d.menu->rowAt(local);
            // Rows that cannot be chosen count as no hover, and a repaint is asked for only when
            // the hover changes.
            const int32_t hover = d.menu->isSelectable(row) ? row : -1;
            if (hover != d.menu->getHover())
            {
                d.menu->setHover(hover);
                invalidRect(d.menu->getRect());
            }
            e.consumed = true;
            return;
        }
        // Only a drag begun in the field belongs to it; other moves reach the views even while the
        // field is open.
        if (d.textEdit && d.textEdit->isDragging())
        {
            d.textEdit->onMouseDrag(local);
            e.consumed = true;
            return;
        }
        updateMouseViews(*this, pixel, modifiers, buttons);
        CViewContainer::onMouseMoveEvent(e);
        break;
    }
    case EventType::MouseUp:
    {
        auto& e = castMouseUpEvent(event);
        if (d.menu)
        {
            const int32_t row = d.menu->rowAt(local);
            // A release elsewhere leaves the menu open, so the click that opened it can end
            // without closing it.
            if (d.menu->isSelectable(row))
                d.closeMenu(*this, row);
            e.consumed = true;
            return;
        }
        if (d.textEdit && d.textEdit->isDragging())
        {
            d.textEdit->onMouseUp();
            e.consumed = true;
            return;
        }
        // The release goes out before the mouse views are updated, so a view that the pointer has
        // left gets its mouse up ahead of its exit.
        CViewContainer::onMouseUpEvent(e);
        updateMouseViews(*this, pixel, modifiers, buttons);
        break;
    }
    case EventType::MouseCancel:
        if (d.textEdit)
            d.textEdit->onMouseUp();
        CViewContainer::onMouseCancelEvent(castMouseCancelEvent(event));
        break;
    case EventType::MouseEnter:
        updateMouseViews(*this, pixel, modifiers, buttons);
        event.consumed = true;
        break;
    case EventType::MouseExit:
        clearMouseViews();
        event.consumed = true;
        break;
    case EventType::MouseWheel:
        // The wheel is swallowed so that nothing scrolls beneath an open menu.
        if (d.menu)
        {
            event.consumed = true;
            return;
        }
        CViewContainer::onMouseWheelEvent(castMouseWheelEvent(event));
        break;
    default:
        break;
    }
}

namespace
{

void updateMouseViews(CFrame& frame, const CPoint& pixelPos, const Modifiers& modifiers,
                      const MouseEventButtonState& buttons)
{
    struct Entry
    {
        CView* view;
        CPoint pos;
    };
    // Holds the views under the pointer from the outermost inwards, each with the position in its
    // parent's coordinates.
    std::vector<Entry> now;
    const CViewContainer* container = &frame;
    CPoint p = pixelPos;
    while (container)
    {
        const CPoint local = container->toLocal(p);
        CView* child = container->childAt(local, true);
        if (!child)
            break;
        now.push_back({child, local});
        p = local;
        container = child->asViewContainer();
    }
    auto& old = frame.impl().mouseViews;
    auto inNow = [&](const CView* v)
    {
        for (const auto& e : now)
            if (e.view == v)
                return true;
        return false;
    };
    // Exits first, deepest first; then enters, outermost first.
    std::vector<SharedPointer<CView>> leaving;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        if (!inNow(*it))
            leaving.push_back(*it);
    std::vector<SharedPointer<CView>> next;
    for (const auto& e : now)
        next.emplace_back(e.view);
    std::vector<Entry> entering;
    // Only views missing from the old list enter. Moving from B to C inside A sends an exit to B
    // and an enter to C, and nothing to A.
    for (const auto& e : now)
    {
        bool known = false;
        for (const auto& o : old)
            known = known || o.get() == e.view;
        if (!known)
            entering.push_back(e);
    }
    // The list is replaced before any handler runs, so a handler that removes a view has it erased
    // from the current list by viewWillGo.
    old = next;
    for (auto& v : leaving)
    {
        MouseExitEvent exit(inParentOf(v, frame.toLocal(pixelPos)), buttons, modifiers);
        v->onMouseExitEvent(exit);
    }
    for (auto& e : entering)
    {
        SharedPointer<CView> keep(e.view);
        // An exit or an earlier enter may have detached this view, which then gets no enter.
        if (!e.view->isAttached())
            continue;
        MouseEnterEvent enter(e.pos, buttons, modifiers);
        e.view->onMouseEnterEvent(enter);
    }
}

} // namespace

void CFrame::clearMouseViews()
{
    // The list is taken out first so that handlers find it empty. The clear is needed because a
    // moved-from vector has no guaranteed content.
    auto views = std::move(pImpl->mouseViews);
    pImpl->mouseViews.clear();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
    {
        MouseExitEvent exit;
        (*it)->onMouseExitEvent(exit);
    }
}

void CFrame::registerKeyboardHook(IKeyboardHook* hook)
{
    // The hook is not owned and must be unregistered before it is destroyed. Registered twice, it
    // is called twice, and one unregister removes both entries.
    if (hook)
        pImpl->keyboardHooks.push_back(hook);
}

void CFrame::unregisterKeyboardHook(IKeyboardHook* hook)
{
    auto& hooks = pImpl->keyboardHooks;
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

void CFrame::dispatchKeyboard(KeyboardEvent& event)
{
    Impl& d = *pImpl;
    if (d.menu)
    {
        if (event.type == EventType::KeyDown)
        {
            switch (event.virt)
            {
            case VirtualKey::Up:
                d.menu->step(-1);
                invalidRect(d.menu->getRect());
                break;
            case VirtualKey::Down:
                d.menu->step(1);
                invalidRect(d.menu->getRect());
                break;
            case VirtualKey::Return:
            case VirtualKey::Enter:
                // With no selectable row highlighted, the key is swallowed and the menu stays
                // open.
                if (d.menu->isSelectable(d.menu->getHover()))
                    d.closeMenu(*this, d.menu->getHover());
                break;
            case VirtualKey::Escape:
                d.closeMenu(*this, -1);
                break;
            default:
                break;
            }
        }
        event.consumed = true;
        return;
    }
    if (d.textEdit)
    {
        // The callback sees the key before the field does and may close the field, so the field is
        // held and compared again before it handles the key.
        SharedPointer<InFrameTextEdit> te = d.textEdit;
        if (auto* cb = te->getCallback())
            cb->platformOnKeyboardEvent(event);
        if (event.consumed)
            return;
        if (d.textEdit == te && te->onKey(event))
        {
            event.consumed = true;
            return;
        }
    }
    // A hook may unregister itself or others while it runs.
    const std::vector<IKeyboardHook*> hooks = d.keyboardHooks;
    // The hook registered last runs first. The loop walks a copy and checks each hook against the
    // live list, so one that was unregistered meanwhile is skipped.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
    {
        if (std::find(d.keyboardHooks.begin(), d.keyboardHooks.end(), *it) == d.keyboardHooks.end())
            continue;
        (*it)->onKeyboardEvent(event, this);
        if (event.consumed)
            return;
    }
    // An unconsumed key climbs from the focused view through its parents. The walk stops at the
    // frame, whose own handler is called once afterwards.
    SharedPointer<CView> view(d.focusView);
    while (view && view.get() != this)
    {
        view->onKeyboardEvent(event);
        if (event.consumed)
            return;
        view = view->getParentView();
    }
    onKeyboardEvent(event);
    // Tab moves the focus only if nothing above consumed it, so a view can use the key itself.
    // With Shift it moves backwards.
    if (!event.consumed && event.type == EventType::KeyDown && event.virt == VirtualKey::Tab)
    {
        advanceNextFocusView(d.focusView, event.modifiers.has(ModifierKey::Shift));
        event.consumed = true;
    }
}

} // namespace VSTGUI
