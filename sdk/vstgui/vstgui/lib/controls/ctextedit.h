// A text label that opens an edit field on focus and commits the typed text on Return or focus
// loss (Escape restores the old text).
#pragma once

#include "../platform/iplatformtextedit.h"
#include "ctextlabel.h"

#include <functional>

namespace VSTGUI
{

class CTextEdit : public CTextLabel, public IPlatformTextEditCallback
{
public:
    // Turns the text into a value; false keeps the current value.
    using StringToValueFunction =
        std::function<bool(UTF8StringPtr txt, float& result, CTextEdit* textEdit)>;

    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag,
              UTF8StringPtr txt = nullptr, CBitmap* background = nullptr, const int32_t style = 0);
    CTextEdit(const CTextEdit& textEdit);
    ~CTextEdit() noexcept override;

    void setStringToValueFunction(const StringToValueFunction& stringToValueFunc);
    void setStringToValueFunction(StringToValueFunction&& stringToValueFunc);
    virtual void setImmediateTextChange(bool state) { immediateTextChange = state; }
    bool getImmediateTextChange() const { return immediateTextChange; }
    virtual void setSecureStyle(bool state) { secureStyle = state; }
    bool getSecureStyle() const { return secureStyle; }
    virtual void setPlaceholderString(const UTF8String& str) { placeholderString = str; }
    const UTF8String& getPlaceholderString() const { return placeholderString; }
    IPlatformTextEdit* getPlatformTextEdit() const { return platformControl; }

    // Also puts the text into an open edit field.
    void setText(const UTF8String& txt) override;
    void setValue(float val) override;
    void draw(CDrawContext* pContext) override;
    void onMouseDownEvent(MouseDownEvent& event) override;
    void onKeyboardEvent(KeyboardEvent& event) override;
    // Opens the edit field (needs an attached frame with a platform frame).
    void takeFocus() override;
    // Closes the edit field and commits its text when it changed.
    void looseFocus() override;
    bool wantsFocus() const override;
    void setViewSize(const CRect& newSize, bool invalid = true) override;
    bool removed(CView* parent) override;

    CBaseObject* newCopy() const override { return new CTextEdit(*this); }

    // IPlatformTextEditCallback
    CColor platformGetBackColor() const override { return getBackColor(); }
    CColor platformGetFontColor() const override { return getFontColor(); }
    CFontRef platformGetFont() const override;
    CHoriTxtAlign platformGetHoriTxtAlign() const override { return getHoriAlign(); }
    const UTF8String& platformGetText() const override { return text; }
    const UTF8String& platformGetPlaceholderText() const override { return placeholderString; }
    CRect platformGetSize() const override;
    CRect platformGetVisibleSize() const override;
    CPoint platformGetTextInset() const override { return getTextInset(); }
    void platformLooseFocus(bool returnPressed) override;
    void platformOnKeyboardEvent(KeyboardEvent& event) override;
    void platformTextDidChange() override;
    bool platformIsSecureTextEdit() override { return secureStyle; }

protected:
    void updateText(IPlatformTextEdit* pte);

    SharedPointer<IPlatformTextEdit> platformControl;
    StringToValueFunction stringToValueFunction;
    UTF8String placeholderString;
    bool bWasReturnPressed = false;
    bool immediateTextChange = false;
    bool secureStyle = false;
};

} // namespace VSTGUI
