// A vertical list taller than its box: the rows sit in a content container that the mouse
// wheel, a drag on the list's background, the keys or the scroll bar at its right edge move.
// Everything outside the box is clipped and takes no clicks.
#pragma once

#include "vstgui/lib/cviewcontainer.h"

namespace mfk::gui
{

class VectorScrollList : public VSTGUI::CViewContainer
{
public:
    explicit VectorScrollList(const VSTGUI::CRect& size);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    // Rows go in here, in its own coordinates: (0, 0) is the top of the list when not scrolled,
    // getContentWidth() wide.
    VSTGUI::CViewContainer* getContent() const { return content; }
    VSTGUI::CCoord getContentWidth() const;
    // Keeps the offset within what the new height allows.
    void setContentHeight(VSTGUI::CCoord height);
    VSTGUI::CCoord getContentHeight() const { return contentHeight; }

    // How far the content is scrolled up, 0 .. getMaxScrollOffset().
    VSTGUI::CCoord getScrollOffset() const { return offset; }
    VSTGUI::CCoord getMaxScrollOffset() const;
    void setScrollOffset(VSTGUI::CCoord y);
    // Scrolls the least that shows rect (content coordinates) whole, or its top when it is
    // taller than the box.
    void scrollToShow(const VSTGUI::CRect& rect);
    // Pixels one wheel notch scrolls.
    void setWheelStep(VSTGUI::CCoord step) { wheelStep = step; }

    // The scroll bar's track and thumb in the list's own coordinates; empty when everything
    // fits.
    VSTGUI::CRect getTrackRect() const;
    VSTGUI::CRect getThumbRect() const;

    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    void onMouseMoveEvent(VSTGUI::MouseMoveEvent& event) override;
    void onMouseUpEvent(VSTGUI::MouseUpEvent& event) override;
    void onMouseCancelEvent(VSTGUI::MouseCancelEvent& event) override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    // Up and Down by a wheel step, PageUp and PageDown by a box, Home and End, once a click
    // in the list made it the focus view.
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;
    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override;

    static constexpr VSTGUI::CCoord kBarWidth = 6.0;
    static constexpr VSTGUI::CCoord kBarGap = 4.0;

private:
    enum class Drag
    {
        None,
        Background, // the content follows the pointer
        Thumb       // the thumb follows the pointer
    };
    void placeContent();
    // Ends a drag of the list's own (a release and a cancel alike); false when there was none.
    bool endDrag();
    bool scrollable() const { return getMaxScrollOffset() > 0.0; }
    VSTGUI::CPoint toOwn(const VSTGUI::CPoint& parentPoint) const;

    VSTGUI::CViewContainer* content = nullptr;
    VSTGUI::CView* bar = nullptr;
    VSTGUI::CCoord contentHeight = 0.0;
    VSTGUI::CCoord offset = 0.0;
    VSTGUI::CCoord wheelStep = 24.0;
    Drag drag = Drag::None;
    VSTGUI::CCoord pressY = 0.0;
    VSTGUI::CCoord pressOffset = 0.0;
    bool barActive = false; // hovered or dragged: drawn lighter
    friend class ScrollBarView;
};

} // namespace mfk::gui
