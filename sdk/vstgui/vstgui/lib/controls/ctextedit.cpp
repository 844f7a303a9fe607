/*
 * Lets the user edit a label's text in a platform text field laid over the view. takeFocus opens
 * the field and looseFocus takes its text over and closes it; platformControl is set only in
 * between, so the other methods test it to see whether an edit is open. updateText carries typed
 * text back: it stores the text, converts it to a value if a function is set, and tells the
 * listeners. The platform methods are the field's way to ask for font and place and to report
 * keys, changes and lost focus.
 */
#include "ctextedit.h"

#include "../cdrawcontext.h"
#include "../cframe.h"
#include "../events.h"
#include "../platform/common/frameimpl.h"

#include <cstdio>

namespace VSTGUI
{

CTextEdit::CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, UTF8StringPtr txt,
                     CBitmap* background, const int32_t style)
    : CTextLabel(size, txt, background, style)
{
    this->listener = listener;
    this->tag = tag;
    setWantsFocus(true);
}

// An open field is not copied, nor is the state of the Return key.
CTextEdit::CTextEdit(const CTextEdit& v)
    : IReference(), CTextLabel(v), stringToValueFunction(v.stringToValueFunction),
      placeholderString(v.placeholderString), immediateTextChange(v.immediateTextChange),
      secureStyle(v.secureStyle)
{
}

CTextEdit::~CTextEdit() noexcept
{
    // A field still open is closed here without its text being taken over.
    if (platformControl)
        if (auto* frame = getFrame())
            frame->impl().closeTextEdit(*frame, platformControl);
}

void CTextEdit::setStringToValueFunction(const StringToValueFunction& func)
{
    stringToValueFunction = func;
}

void CTextEdit::setStringToValueFunction(StringToValueFunction&& func)
{
    stringToValueFunction = std::move(func);
}

void CTextEdit::setText(const UTF8String& txt)
{
    CTextLabel::setText(txt);
    if (platformControl)
        platformControl->setText(getText());
}

void CTextEdit::setValue(float val)
{
    CTextLabel::setValue(val);
    // Rewrites the text from the stored value, so a value outside the range shows as the limit it
    // was clamped to.
    setText(UTF8String(valueToString(getValue())));
}

void CTextEdit::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    // The open field draws the text itself, over this view.
    if (platformControl)
    {
        drawBack(pContext);
        setDirty(false);
        return;
    }
    CTextLabel::draw(pContext);
}

void CTextEdit::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    auto* frame = getFrame();
    if (!frame)
        return;
    // Opening normally goes through the frame's focus. If this view already has the focus but its
    // field is closed, takeFocus is called directly.
    if (frame->getFocusView() != this)
        frame->setFocusView(this);
    else if (!platformControl)
        takeFocus();
    event.consumed = true;
    event.ignoreFollowUpMoveAndUpEvents(true);
}

void CTextEdit::onKeyboardEvent(KeyboardEvent& event)
{
    if (!platformControl || event.type != EventType::KeyDown)
        return;
    auto* frame = getFrame();
    if (event.virt == VirtualKey::Escape)
    {
        // Back to the text the edit started with, so that nothing is committed.
        bWasReturnPressed = false;
        platformControl->setText(getText());
        SharedPointer<CTextEdit> keep(this);
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        // If giving up the focus has already closed the field, platformControl is null and this
        // returns at once.
        looseFocus();
        event.consumed = true;
    }
    else if (event.virt == VirtualKey::Return || event.virt == VirtualKey::Enter)
    {
        bWasReturnPressed = true;
        SharedPointer<CTextEdit> keep(this);
        if (frame && frame->getFocusView() == this)
            frame->setFocusView(nullptr);
        looseFocus();
        event.consumed = true;
    }
}

void CTextEdit::takeFocus()
{
    if (platformControl)
        return;
    auto* frame = getFrame();
    if (!frame || !frame->getPlatformFrame())
        return;
    bWasReturnPressed = false;
    platformControl = frame->impl().openTextEdit(*frame, this);
    invalid();
}

void CTextEdit::looseFocus()
{
    if (!platformControl)
        return;
    SharedPointer<CTextEdit> keep(this);
    SharedPointer<IPlatformTextEdit> edit = platformControl;
    // Cleared before updateText, because a listener called from there may end the focus again;
    // that nested call then stops at the check above. The local reference keeps the field usable
    // until it is closed.
    platformControl = nullptr;
    updateText(edit);
    if (auto* frame = getFrame())
        frame->impl().closeTextEdit(*frame, edit);
    invalid();
}

void CTextEdit::updateText(IPlatformTextEdit* pte)
{
    if (!pte)
        return;
    const UTF8String newText = pte->getText();
    // Unchanged text ends here without an edit, which is how Escape avoids one after resetting the
    // field.
    if (newText == getText())
        return;
    beginEdit();
    // Calls the base versions of setText and setValue: the overrides would write into the open
    // field and reformat the typed text. With a precision of 2, a typed 0.5 would turn into 0.50.
    CTextLabel::setText(newText);
    float v = getValue();
    if (stringToValueFunction && stringToValueFunction(getText().data(), v, this))
        CTextLabel::setValue(v);
    // Sent even when no value was converted, since the text itself has changed.
    valueChanged();
    endEdit();
}

bool CTextEdit::wantsFocus() const
{
    return CTextLabel::wantsFocus();
}

void CTextEdit::setViewSize(const CRect& newSize, bool doInvalid)
{
    // The base goes first, so a field that asks platformGetSize during updateSize gets the new
    // place.
    CTextLabel::setViewSize(newSize, doInvalid);
    if (platformControl)
        platformControl->updateSize();
}

bool CTextEdit::removed(CView* parent)
{
    // Must come before the base call, while the view still has the frame that closes the field.
    if (isAttached())
        looseFocus();
    return CTextLabel::removed(parent);
}

CFontRef CTextEdit::platformGetFont() const
{
    return getFont();
}

CRect CTextEdit::platformGetSize() const
{
    // Only the corner is converted to frame coordinates; width and height are passed on as they
    // are.
    CPoint topLeft = size.getTopLeft();
    localToFrame(topLeft);
    return CRect(topLeft, size.getSize());
}

CRect CTextEdit::platformGetVisibleSize() const
{
    return platformGetSize();
}

void CTextEdit::platformLooseFocus(bool returnPressed)
{
    SharedPointer<CTextEdit> keep(this);
    bWasReturnPressed = returnPressed;
    auto* frame = getFrame();
    if (frame && frame->getFocusView() == this)
        frame->setFocusView(nullptr);
    looseFocus();
}

void CTextEdit::platformOnKeyboardEvent(KeyboardEvent& event)
{
    onKeyboardEvent(event);
}

void CTextEdit::platformTextDidChange()
{
    if (immediateTextChange && platformControl)
    {
        // A listener may end the edit during updateText and clear platformControl, so a local
        // reference holds the field.
        SharedPointer<IPlatformTextEdit> edit = platformControl;
        updateText(edit);
    }
}

} // namespace VSTGUI
