// One line of text in a rounded box: a click opens a text editor, Return or a click elsewhere
// commits what was typed, Escape keeps the old text. A dim placeholder stands in for no text.
// The listener hears one value change, in an edit of its own, for each commit that changed it.
#pragma once

#include "vstgui/lib/controls/ctextedit.h"

#include <cstddef>
#include <string>

namespace mfk::gui
{

class VectorTextField : public VSTGUI::CTextEdit
{
public:
    VectorTextField(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
    // A left press opens the editor (in a frame that is shown).
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    // Commits the typed text through the field's rules and closes the editor.
    void looseFocus() override;
    // Only an open editor keeps the focus.
    bool wantsFocus() const override;

    void setFontSize(double size);
    void setPlaceholder(const std::string& text);
    // Committed text is cut to this many characters (code points); 0: no limit.
    void setMaxLength(size_t characters);

    // The committed text, UTF-8.
    std::string getString() const { return getText().getString(); }
    // Program-side: never notifies; cut to the maximum length.
    void setString(const std::string& text);
    // The typed text, while the editor is open.
    std::string getTypedString() const;

    bool isTextEditOpen() const { return getPlatformTextEdit() != nullptr; }
    void beginTextEdit();
    // Closes the editor keeping the old text.
    void cancelTextEdit();

    // text as the field commits it: line breaks and other control characters out, cut to the
    // maximum length.
    std::string cleaned(const std::string& text) const;

private:
    size_t maxLength = 0;
};

} // namespace mfk::gui
