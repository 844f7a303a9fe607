// A view that holds child views in order: draws them, hit-tests them (the last added is on
// top) and routes mouse events to them.
#pragma once

#include "cdrawdefs.h"
#include "cgraphicstransform.h"
#include "cview.h"

#include <memory>
#include <vector>

namespace VSTGUI
{

class GetViewOptions
{
public:
    enum
    {
        kNone = 0,
        kDeep = 1 << 0,
        kMouseEnabled = 1 << 1,
        kIncludeViewContainer = 1 << 2,
        kIncludeInvisible = 1 << 3
    };

    GetViewOptions() = default;
    GetViewOptions& deep(bool state = true) { return set(kDeep, state); }
    GetViewOptions& mouseEnabled(bool state = true) { return set(kMouseEnabled, state); }
    GetViewOptions& includeViewContainer(bool state = true)
    {
        return set(kIncludeViewContainer, state);
    }
    GetViewOptions& includeInvisible(bool state = true) { return set(kIncludeInvisible, state); }
    bool getDeep() const { return (flags & kDeep) != 0; }
    bool getMouseEnabled() const { return (flags & kMouseEnabled) != 0; }
    bool getIncludeViewContainer() const { return (flags & kIncludeViewContainer) != 0; }
    bool getIncludeInvisible() const { return (flags & kIncludeInvisible) != 0; }

private:
    GetViewOptions& set(uint32_t flag, bool state)
    {
        flags = state ? (flags | flag) : (flags & ~flag);
        return *this;
    }
    uint32_t flags = kNone;
};

class CViewContainer : public CView
{
public:
    explicit CViewContainer(const CRect& size);
    // Copies the children that can be copied.
    CViewContainer(const CViewContainer& viewContainer);
    ~CViewContainer() noexcept override;

    // Takes over the caller's reference; false (and nothing taken) when pView has a parent.
    virtual bool addView(CView* pView);
    virtual bool addView(CView* pView, CView* pBefore);
    virtual bool removeView(CView* pView, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    virtual bool changeViewZOrder(CView* view, uint32_t newIndex);
    bool isChild(CView* pView, bool deep = false) const;
    bool hasChildren() const { return !children.empty(); }
    uint32_t getNbViews() const { return static_cast<uint32_t>(children.size()); }
    CView* getView(uint32_t index) const;
    // The topmost child at where (in this container's parent coordinates).
    virtual CView* getViewAt(const CPoint& where,
                             const GetViewOptions& options = GetViewOptions()) const;

    template <typename Proc> void forEachChild(Proc proc) const
    {
        const auto copy = children;
        for (auto* child : copy)
            proc(child);
    }

    virtual void setBackgroundColor(const CColor& color);
    CColor getBackgroundColor() const;
    virtual void setBackgroundColorDrawStyle(CDrawStyle style);
    CDrawStyle getBackgroundColorDrawStyle() const { return backgroundColorDrawStyle; }

    void draw(CDrawContext* pContext) override;
    void drawRect(CDrawContext* pContext, const CRect& updateRect) override;
    void drawBackgroundRect(CDrawContext* pContext, const CRect& _updateRect) override;
    bool isDirty() const override;
    void invalidRect(const CRect& rect) override;
    void setViewSize(const CRect& rect, bool invalid = true) override;

    void onMouseDownEvent(MouseDownEvent& event) override;
    void onMouseMoveEvent(MouseMoveEvent& event) override;
    void onMouseUpEvent(MouseUpEvent& event) override;
    void onMouseCancelEvent(MouseCancelEvent& event) override;
    void onMouseWheelEvent(MouseWheelEvent& event) override;

    bool attached(CView* parent) override;
    bool removed(CView* parent) override;
    // From the children's coordinates to the frame's, and back.
    CPoint& localToFrame(CPoint& point) const override;
    CPoint& frameToLocal(CPoint& point) const override;
    CViewContainer* asViewContainer() override { return this; }
    const CViewContainer* asViewContainer() const override { return this; }

    CBaseObject* newCopy() const override { return new CViewContainer(*this); }

    // Stand-in helpers. The topmost visible child hit at local (children's coordinates).
    CView* childAt(const CPoint& local, bool needsMouse) const;
    // From this container's parent coordinates to its children's, and its own area in them.
    virtual CGraphicsTransform localTransform() const;
    CPoint toLocal(const CPoint& parentPoint) const;
    CRect toLocal(const CRect& parentRect) const;
    CRect localBounds() const { return toLocal(size); }

protected:
    // Drawing of one child, clipped to its rectangle.
    virtual void drawChild(CDrawContext* pContext, CView* child, const CRect& updateRect);
    // Routing with the position already in the children's coordinates.
    void routeMouseDown(MouseDownEvent& event);
    void routeMouseMove(MouseMoveEvent& event);
    void routeMouseUp(MouseUpEvent& event);
    void routeMouseCancel(MouseCancelEvent& event);
    void routeMouseWheel(MouseWheelEvent& event);

    std::vector<CView*> children;
    CDrawStyle backgroundColorDrawStyle{kDrawFilledAndStroked};
    // The child that took the last mouse-down; it receives the following moves and the up.
    CView* mouseDownView = nullptr;

private:
    // Held apart, so that this header needs CColor only declared, as VSTGUI's does.
    std::unique_ptr<CColor> backgroundColor;
};

} // namespace VSTGUI
