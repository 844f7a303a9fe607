#include "frameoverlays.h"

#include "../../cdrawcontext.h"
#include "../../events.h"
#include "cairotext.h"

#include <algorithm>

namespace VSTGUI
{

namespace
{

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

size_t prevBoundary(const std::string& s, size_t i)
{
    if (i == 0)
        return 0;
    --i;
    while (i > 0 && isContinuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}

size_t nextBoundary(const std::string& s, size_t i)
{
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && isContinuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

std::string utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

constexpr CColor kSelectionColour(74, 168, 255, 110);

// Menu look.
constexpr CCoord kRowHeight = 22.;
constexpr CCoord kSeparatorHeight = 9.;
constexpr CCoord kPadding = 4.;
constexpr CCoord kCheckSpace = 22.;
constexpr CCoord kRightSpace = 16.;
constexpr CCoord kMinWidth = 100.;
constexpr CColor kMenuBack(40, 43, 49, 255);
constexpr CColor kMenuBorder(90, 96, 104, 255);
constexpr CColor kMenuText(237, 238, 240, 255);
constexpr CColor kMenuDisabled(120, 124, 132, 255);
constexpr CColor kMenuHover(74, 168, 255, 255);

const CFontDesc& menuFont(const COptionMenu* menu)
{
    return menu->getFont() ? *menu->getFont() : *kSystemFont;
}

} // namespace

InFrameTextEdit::InFrameTextEdit(IPlatformTextEditCallback* callback,
                                 std::function<void()> invalidate)
    : IPlatformTextEdit(callback), invalidate(std::move(invalidate))
{
    if (textEdit)
        text = textEdit->platformGetText().getString();
    // Like a native field on focus: everything selected, caret at the end.
    anchor = 0;
    caret = text.size();
}

bool InFrameTextEdit::setText(const UTF8String& newText)
{
    if (text == newText.getString())
        return true;
    text = newText.getString();
    anchor = 0;
    caret = text.size();
    if (invalidate)
        invalidate();
    return true;
}

bool InFrameTextEdit::updateSize()
{
    if (invalidate)
        invalidate();
    return true;
}

CRect InFrameTextEdit::getRect() const
{
    if (!textEdit)
        return CRect();
    // As a native single-line edit control: inside the text inset, one line of the font high
    // (plus a small margin), centred vertically, so the control's own frame stays visible.
    CRect r = textEdit->platformGetSize();
    const CPoint inset = textEdit->platformGetTextInset();
    r.inset(inset.x, inset.y);
    const CFontRef font = textEdit->platformGetFont();
    const CCoord height = r.getHeight();
    CCoord line = (font ? font->getSize() : kSystemFont->getSize()) + 3.;
    if (line < height)
    {
        const CCoord margin = (height - line) / 2.;
        r.top += margin;
        r.bottom -= margin;
    }
    return r;
}

double InFrameTextEdit::widthOf(size_t bytes) const
{
    if (!textEdit || bytes == 0)
        return 0.;
    const CFontRef font = textEdit->platformGetFont();
    return CairoText::textWidth(font ? *font : *kSystemFont,
                                text.substr(0, std::min(bytes, text.size())).c_str());
}

double InFrameTextEdit::textOrigin() const
{
    const CRect r = getRect();
    const CPoint inset = textEdit ? textEdit->platformGetTextInset() : CPoint();
    const double inner = r.getWidth() - 2. * inset.x;
    const double width = widthOf(text.size());
    if (width >= inner || !textEdit)
        return r.left + inset.x;
    switch (textEdit->platformGetHoriTxtAlign())
    {
    case kCenterText:
        return r.left + inset.x + (inner - width) / 2.;
    case kRightText:
        return r.right - inset.x - width;
    default:
        return r.left + inset.x;
    }
}

size_t InFrameTextEdit::indexAt(double x) const
{
    const double origin = textOrigin();
    size_t best = 0;
    double bestDistance = std::abs(x - origin);
    for (size_t i = nextBoundary(text, 0); i <= text.size(); i = nextBoundary(text, i))
    {
        const double d = std::abs(x - (origin + widthOf(i)));
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
        if (i == text.size())
            break;
    }
    return best;
}

void InFrameTextEdit::draw(CDrawContext* context)
{
    if (!textEdit || !context)
        return;
    const CRect r = getRect();
    const CFontRef font = textEdit->platformGetFont();
    context->saveGlobalState();
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    CRect clip;
    context->getClipRect(clip);
    clip.bound(r);
    context->setClipRect(clip);
    context->setFillColor(textEdit->platformGetBackColor());
    context->drawRect(r, kDrawFilled);
    const double origin = textOrigin();
    double ascent = 0.;
    double descent = 0.;
    CairoText::fontMetrics(font ? *font : *kSystemFont, ascent, descent);
    const double top = r.top + r.getHeight() / 2. - (ascent + descent) / 2.;
    const double bottom = top + ascent + descent;
    if (getSelectionStart() != getSelectionEnd())
    {
        context->setFillColor(kSelectionColour);
        context->drawRect(CRect(origin + widthOf(getSelectionStart()), top,
                                origin + widthOf(getSelectionEnd()), bottom),
                          kDrawFilled);
    }
    if (!text.empty())
    {
        context->setFont(font ? font : kSystemFont);
        context->setFontColor(textEdit->platformGetFontColor());
        context->drawString(text.c_str(),
                            CPoint(origin, r.top + r.getHeight() / 2. + (ascent - descent) / 2.));
    }
    else if (!textEdit->platformGetPlaceholderText().empty())
    {
        CColor dim = textEdit->platformGetFontColor();
        dim.alpha = dim.alpha / 2;
        context->setFont(font ? font : kSystemFont);
        context->setFontColor(dim);
        context->drawString(textEdit->platformGetPlaceholderText(),
                            CPoint(origin, r.top + r.getHeight() / 2. + (ascent - descent) / 2.));
    }
    const double caretX = origin + widthOf(caret);
    context->setFrameColor(textEdit->platformGetFontColor());
    context->setLineWidth(1.);
    context->setLineStyle(kLineSolid);
    context->drawLine(CPoint(caretX, top), CPoint(caretX, bottom));
    context->restoreGlobalState();
}

void InFrameTextEdit::replaceSelection(const std::string& with)
{
    const size_t a = getSelectionStart();
    const size_t b = getSelectionEnd();
    text.replace(a, b - a, with);
    caret = anchor = a + with.size();
    changed();
}

void InFrameTextEdit::changed()
{
    if (invalidate)
        invalidate();
    if (textEdit)
        textEdit->platformTextDidChange();
}

bool InFrameTextEdit::onKey(KeyboardEvent& event)
{
    if (!textEdit)
        return false;
    if (event.type == EventType::KeyUp)
        return event.virt != VirtualKey::Tab;
    const bool shift = event.modifiers.has(ModifierKey::Shift);
    const bool control = event.modifiers.has(ModifierKey::Control);
    auto moveTo = [&](size_t pos)
    {
        caret = pos;
        if (!shift)
            anchor = pos;
        if (invalidate)
            invalidate();
    };
    switch (event.virt)
    {
    case VirtualKey::Return:
    case VirtualKey::Enter:
        textEdit->platformLooseFocus(true);
        return true;
    case VirtualKey::Escape:
        textEdit->platformLooseFocus(false);
        return true;
    case VirtualKey::Left:
        if (!shift && caret != anchor)
            moveTo(getSelectionStart());
        else
            moveTo(prevBoundary(text, caret));
        return true;
    case VirtualKey::Right:
        if (!shift && caret != anchor)
            moveTo(getSelectionEnd());
        else
            moveTo(nextBoundary(text, caret));
        return true;
    case VirtualKey::Home:
        moveTo(0);
        return true;
    case VirtualKey::End:
        moveTo(text.size());
        return true;
    case VirtualKey::Back:
        if (caret == anchor)
            anchor = prevBoundary(text, caret);
        if (caret != anchor)
            replaceSelection({});
        return true;
    case VirtualKey::Delete:
        if (caret == anchor)
            anchor = nextBoundary(text, caret);
        if (caret != anchor)
            replaceSelection({});
        return true;
    case VirtualKey::Up:
    case VirtualKey::Down:
    case VirtualKey::PageUp:
    case VirtualKey::PageDown:
        return true;
    case VirtualKey::Tab:
        return false;
    default:
        break;
    }
    if (control && (event.character == U'a' || event.character == U'A'))
    {
        anchor = 0;
        caret = text.size();
        if (invalidate)
            invalidate();
        return true;
    }
    if (event.character >= 0x20 && event.character != 0x7F && !control &&
        !event.modifiers.has(ModifierKey::Super))
    {
        replaceSelection(utf8Of(event.character));
        return true;
    }
    return false;
}

void InFrameTextEdit::onMouseDown(const CPoint& where, uint32_t clickCount)
{
    if (clickCount >= 2)
    {
        anchor = 0;
        caret = text.size();
    }
    else
    {
        caret = anchor = indexAt(where.x);
        dragging = true;
    }
    if (invalidate)
        invalidate();
}

void InFrameTextEdit::onMouseDrag(const CPoint& where)
{
    if (!dragging)
        return;
    caret = indexAt(where.x);
    if (invalidate)
        invalidate();
}

MenuOverlay::MenuOverlay(COptionMenu* m, const CPoint& location, const CRect& frameBounds) : menu(m)
{
    const CFontDesc& font = menuFont(m);
    double width = kMinWidth;
    double y = kPadding;
    const int32_t n = m->getNbEntries();
    for (int32_t i = 0; i < n; ++i)
    {
        CMenuItem* item = m->getEntry(i);
        const double h = item && item->isSeparator() ? kSeparatorHeight : kRowHeight;
        rows.emplace_back(0., y, 0., y + h);
        y += h;
        if (item && !item->isSeparator())
            width =
                std::max(width, kCheckSpace + CairoText::textWidth(font, item->getTitle().data()) +
                                    kRightSpace);
    }
    const double height = y + kPadding;
    CPoint origin = location;
    if (origin.x + width > frameBounds.right)
        origin.x = std::max(frameBounds.left, frameBounds.right - width);
    if (origin.y + height > frameBounds.bottom)
        origin.y = std::max(frameBounds.top, frameBounds.bottom - height);
    rect = CRect(origin.x, origin.y, origin.x + width, origin.y + height);
    for (auto& r : rows)
    {
        r.offset(origin.x, origin.y);
        r.left = rect.left;
        r.right = rect.right;
    }
}

int32_t MenuOverlay::rowAt(const CPoint& where) const
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].pointInside(where))
            return static_cast<int32_t>(i);
    return -1;
}

bool MenuOverlay::isSelectable(int32_t row) const
{
    CMenuItem* item = menu->getEntry(row);
    return item && !item->isSeparator() && item->isEnabled() && !item->isTitle();
}

void MenuOverlay::step(int direction)
{
    const auto n = static_cast<int32_t>(rows.size());
    if (n == 0)
        return;
    int32_t row = hover;
    for (int32_t tries = 0; tries < n; ++tries)
    {
        row = row < 0 ? (direction > 0 ? 0 : n - 1) : (row + direction + n) % n;
        if (isSelectable(row))
        {
            hover = row;
            return;
        }
    }
}

void MenuOverlay::draw(CDrawContext* context) const
{
    if (!context)
        return;
    const CFontDesc& font = menuFont(menu);
    context->saveGlobalState();
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setFillColor(kMenuBack);
    context->drawRect(rect, kDrawFilled);
    context->setFrameColor(kMenuBorder);
    context->setLineWidth(1.);
    context->setLineStyle(kLineSolid);
    CRect border(rect);
    border.inset(0.5, 0.5);
    context->drawRect(border, kDrawStroked);
    SharedPointer<CFontDesc> f = makeOwned<CFontDesc>(font);
    context->setFont(f);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        CMenuItem* item = menu->getEntry(static_cast<int32_t>(i));
        if (!item)
            continue;
        const CRect& r = rows[i];
        if (item->isSeparator())
        {
            const double y = r.top + r.getHeight() / 2.;
            context->setFrameColor(kMenuBorder);
            context->drawLine(CPoint(r.left + kPadding, y), CPoint(r.right - kPadding, y));
            continue;
        }
        const bool enabled = item->isEnabled() && !item->isTitle();
        if (static_cast<int32_t>(i) == hover && enabled)
        {
            context->setFillColor(kMenuHover);
            context->drawRect(r, kDrawFilled);
        }
        if (item->isChecked())
        {
            const double cy = r.top + r.getHeight() / 2.;
            const double cx = r.left + kCheckSpace / 2.;
            context->setFrameColor(enabled ? kMenuText : kMenuDisabled);
            context->setLineWidth(1.5);
            context->drawPolygon(
                {CPoint(cx - 4., cy), CPoint(cx - 1., cy + 3.), CPoint(cx + 4., cy - 4.)});
            context->setLineWidth(1.);
        }
        context->setFontColor(enabled ? kMenuText : kMenuDisabled);
        CRect textRect(r);
        textRect.left += kCheckSpace;
        context->drawString(item->getTitle(), textRect, kLeftText);
    }
    context->restoreGlobalState();
}

} // namespace VSTGUI
