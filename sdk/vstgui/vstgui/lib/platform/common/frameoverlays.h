// What a frame draws over its views: the open text edit field and the open menu. Both take the
// input while they are open, as a native edit field or menu would.
#pragma once

#include "../../controls/coptionmenu.h"
#include "../../platform/iplatformtextedit.h"

#include <functional>
#include <string>
#include <vector>

namespace VSTGUI
{

// The edit field a CTextEdit opens: caret, selection, typing, Return and Escape.
class InFrameTextEdit final : public IPlatformTextEdit
{
public:
    InFrameTextEdit(IPlatformTextEditCallback* callback, std::function<void()> invalidate);

    UTF8String getText() override { return UTF8String(text); }
    bool setText(const UTF8String& newText) override;
    bool updateSize() override;

    // Frame coordinates.
    CRect getRect() const;
    void draw(CDrawContext* context);
    // Returns false for keys the field does not take (they go to the views).
    bool onKey(KeyboardEvent& event);
    void onMouseDown(const CPoint& where, uint32_t clickCount);
    void onMouseDrag(const CPoint& where);
    void onMouseUp() { dragging = false; }
    bool isDragging() const { return dragging; }
    IPlatformTextEditCallback* getCallback() const { return textEdit; }
    // The callback is going away; the field does nothing more.
    void detach() { textEdit = nullptr; }

    size_t getCaret() const { return caret; }
    size_t getSelectionStart() const { return std::min(anchor, caret); }
    size_t getSelectionEnd() const { return std::max(anchor, caret); }

private:
    void replaceSelection(const std::string& with);
    void changed();
    size_t indexAt(double x) const;
    double textOrigin() const;
    double widthOf(size_t bytes) const;

    std::function<void()> invalidate;
    std::string text;
    size_t caret = 0;
    size_t anchor = 0;
    bool dragging = false;
};

// An open option menu: the rows, which one is under the pointer or chosen by keys.
class MenuOverlay
{
public:
    MenuOverlay(COptionMenu* menu, const CPoint& location, const CRect& frameBounds);

    COptionMenu* getMenu() const { return menu; }
    CRect getRect() const { return rect; }
    // Row index (separators counted) at a frame point, -1 for none.
    int32_t rowAt(const CPoint& where) const;
    bool isSelectable(int32_t row) const;
    void setHover(int32_t row) { hover = row; }
    int32_t getHover() const { return hover; }
    // Moves the hover to the next selectable row in direction (+1 or -1).
    void step(int direction);
    void draw(CDrawContext* context) const;

private:
    SharedPointer<COptionMenu> menu;
    CRect rect;
    std::vector<CRect> rows;
    int32_t hover = -1;
};

} // namespace VSTGUI
