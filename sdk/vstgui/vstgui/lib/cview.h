// The base of every view: size, visibility, mouse and focus wishes, drawing, invalidation,
// attachment to a parent, and the event handlers.
#pragma once

#include "cbuttonstate.h"
#include "crect.h"
#include "vstguifwd.h"

namespace VSTGUI
{

class CView : public CBaseObject
{
public:
    explicit CView(const CRect& size);
    CView(const CView& view);
    ~CView() noexcept override;

    // Drawing
    virtual void draw(CDrawContext* pContext);
    virtual void drawBackgroundRect(CDrawContext* pContext, const CRect& _updateRect);
    virtual void drawRect(CDrawContext* pContext, const CRect& updateRect);
    virtual bool checkUpdate(const CRect& updateRect) const;
    virtual bool isDirty() const;
    // Marking a view dirty asks for a redraw of it.
    virtual void setDirty(bool val = true);
    virtual void invalidRect(const CRect& rect);
    virtual void invalid();
    virtual void setVisible(bool state);
    bool isVisible() const;
    virtual void setTransparency(bool val);
    bool getTransparency() const;
    virtual void setAlphaValue(float alpha);
    float getAlphaValue() const;

    // Events; positions are in the coordinates of the parent (those of getViewSize).
    virtual void onMouseDownEvent(MouseDownEvent& event);
    virtual void onMouseMoveEvent(MouseMoveEvent& event);
    virtual void onMouseUpEvent(MouseUpEvent& event);
    virtual void onMouseCancelEvent(MouseCancelEvent& event);
    virtual void onMouseEnterEvent(MouseEnterEvent& event);
    virtual void onMouseExitEvent(MouseExitEvent& event);
    virtual void onMouseWheelEvent(MouseWheelEvent& event);
    virtual void onKeyboardEvent(KeyboardEvent& event);
    // Sends event to the matching handler above.
    void dispatchEvent(Event& event);
    virtual bool hitTest(const CPoint& where, const CButtonState& buttons = -1);

    // Mouse
    virtual void setMouseEnabled(bool bEnable = true);
    bool getMouseEnabled() const;
    virtual void setMouseableArea(const CRect& rect);
    CRect& getMouseableArea(CRect& rect) const;
    const CRect& getMouseableArea() const;

    // Focus
    virtual void setWantsFocus(bool state);
    virtual bool wantsFocus() const;
    virtual void takeFocus();
    virtual void looseFocus();

    // Size
    virtual void setViewSize(const CRect& rect, bool invalid = true);
    const CRect& getViewSize() const;
    CCoord getWidth() const { return getViewSize().getWidth(); }
    CCoord getHeight() const { return getViewSize().getHeight(); }
    virtual CRect getVisibleViewSize() const;
    virtual void parentSizeChanged();

    // Attachment
    virtual bool attached(CView* parent);
    virtual bool removed(CView* parent);
    bool isAttached() const;
    CView* getParentView() const;
    CFrame* getFrame() const;
    virtual VSTGUIEditorInterface* getEditor() const;
    virtual CViewContainer* asViewContainer() { return nullptr; }
    virtual const CViewContainer* asViewContainer() const { return nullptr; }

    // Coordinates
    virtual CPoint& localToFrame(CPoint& point) const;
    virtual CPoint& frameToLocal(CPoint& point) const;

    CBaseObject* newCopy() const override { return new CView(*this); }

protected:
    CRect size;
    CRect mouseableArea;
    CView* parentView = nullptr;
    CFrame* parentFrame = nullptr;
    float alphaValue = 1.f;
    bool dirty = false;
    bool visible = true;
    bool mouseEnabled = true;
    bool focusWanted = false;
    bool transparent = false;
    bool isAttachedFlag = false;
};

} // namespace VSTGUI
