// The seam between CTextEdit and the edit field that takes typed text.
#pragma once

#include "../ccolor.h"
#include "../cdrawdefs.h"
#include "../crect.h"
#include "../cstring.h"
#include "../vstguifwd.h"

namespace VSTGUI
{

// Implemented by CTextEdit; called by the edit field it opened.
class IPlatformTextEditCallback
{
public:
    virtual ~IPlatformTextEditCallback() noexcept = default;
    virtual CColor platformGetBackColor() const = 0;
    virtual CColor platformGetFontColor() const = 0;
    virtual CFontRef platformGetFont() const = 0;
    virtual CHoriTxtAlign platformGetHoriTxtAlign() const = 0;
    virtual const UTF8String& platformGetText() const = 0;
    virtual const UTF8String& platformGetPlaceholderText() const = 0;
    virtual CRect platformGetSize() const = 0;
    virtual CRect platformGetVisibleSize() const = 0;
    virtual CPoint platformGetTextInset() const = 0;
    // The field ends the edit (Return, or the focus went elsewhere).
    virtual void platformLooseFocus(bool returnPressed) = 0;
    // Every key reaches this first; a consumed event goes no further.
    virtual void platformOnKeyboardEvent(KeyboardEvent& event) = 0;
    virtual void platformTextDidChange() = 0;
    virtual bool platformIsSecureTextEdit() = 0;
};

class IPlatformTextEdit : public AtomicReferenceCounted
{
public:
    virtual UTF8String getText() = 0;
    virtual bool setText(const UTF8String& text) = 0;
    virtual bool updateSize() = 0;

protected:
    explicit IPlatformTextEdit(IPlatformTextEditCallback* textEdit) : textEdit(textEdit) {}
    IPlatformTextEditCallback* textEdit;
};

} // namespace VSTGUI
