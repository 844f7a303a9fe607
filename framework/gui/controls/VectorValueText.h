// Read-only text that shows a control value, through a formatter or with two decimals.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cdrawdefs.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/controls/ccontrol.h"

#include <functional>
#include <string>

namespace mfk::gui
{

class VectorValueText : public VSTGUI::CControl
{
public:
    VectorValueText(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
    // Redraws only when the value changes.
    void setValue(float val) override;

    void setTextColour(const VSTGUI::CColor& colour);
    void setFont(double size, bool bold);
    void setFormatter(std::function<std::string(double)> fn);
    void setAlign(int value);

    std::string getText() const;
    const VSTGUI::CColor& getTextColour() const { return textColour; }

private:
    std::function<std::string(double)> formatter;
    VSTGUI::CColor textColour;
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> font;
    int32_t align = VSTGUI::kCenterText;
};

} // namespace mfk::gui
