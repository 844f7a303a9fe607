#include "framework/gui/controls/VectorTextField.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/events.h"

#include <algorithm>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{
// Room between the box's edge and the text, as the open editor leaves it.
constexpr CCoord kInset = 6.0;
} // namespace

VectorTextField::VectorTextField(const CRect& size, IControlListener* listener, int32_t tag)
    : CTextEdit(size, listener, tag, "", nullptr, 0)
{
    setFont(uiFont(kTextSize));
    setFontColor(Theme::text);
    setBackColor(Theme::border);
    setHoriAlign(kLeftText);
    setTextInset(CPoint(kInset, 0));
    setTransparency(true);
}

void VectorTextField::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const CRect view = getViewSize();
    fillRoundRect(context, view, 5.0, Theme::border);
    if (isTextEditOpen())
        strokeRoundRect(context, view, 5.0, Theme::accent, kFocusRingWidth);
    else
    {
        CRect inner = view;
        inner.inset(kInset, 0);
        const std::string text = getString();
        const bool empty = text.empty();
        drawText(context, empty ? getPlaceholderString().getString() : text, inner, kLeftText,
                 getFont(), empty ? Theme::textDim : Theme::text);
    }
    setDirty(false);
}

void VectorTextField::onMouseDownEvent(MouseDownEvent& event)
{
    if (isTextEditOpen() || !event.buttonState.isLeft())
        return;
    beginTextEdit();
    event.consumed = true;
    event.ignoreFollowUpMoveAndUpEvents(true);
}

void VectorTextField::looseFocus()
{
    if (!isTextEditOpen())
    {
        CTextEdit::looseFocus();
        return;
    }
    SharedPointer<VectorTextField> keep(this);
    const std::string typed = cleaned(getTypedString());
    // With the old text back in the editor the base commits nothing itself.
    getPlatformTextEdit()->setText(getText());
    CTextEdit::looseFocus();
    if (typed != getString())
    {
        beginEdit();
        CTextLabel::setText(UTF8String(typed));
        valueChanged();
        endEdit();
    }
    invalid();
}

bool VectorTextField::wantsFocus() const
{
    return isTextEditOpen() && CTextEdit::wantsFocus();
}

void VectorTextField::setFontSize(double size)
{
    setFont(uiFont(std::max(size, 1.0)));
    invalid();
}

void VectorTextField::setPlaceholder(const std::string& text)
{
    setPlaceholderString(UTF8String(text));
    invalid();
}

void VectorTextField::setMaxLength(size_t characters)
{
    maxLength = characters;
    setString(getString());
}

void VectorTextField::setString(const std::string& text)
{
    setText(UTF8String(cleaned(text)));
}

std::string VectorTextField::getTypedString() const
{
    return isTextEditOpen() ? getPlatformTextEdit()->getText().getString() : std::string();
}

void VectorTextField::beginTextEdit()
{
    auto* frame = getFrame();
    if (isTextEditOpen() || !frame || !frame->getPlatformFrame())
        return;
    takeFocus();
    invalid();
}

void VectorTextField::cancelTextEdit()
{
    if (!isTextEditOpen())
        return;
    getPlatformTextEdit()->setText(getText());
    auto* frame = getFrame();
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    else
        looseFocus();
}

std::string VectorTextField::cleaned(const std::string& text) const
{
    std::string out;
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            continue;
        // A lead byte starts a character; continuation bytes belong to the one before.
        if ((c & 0xC0) != 0x80 && maxLength != 0 && characters++ == maxLength)
            break;
        out += static_cast<char>(c);
    }
    return out;
}

} // namespace mfk::gui
