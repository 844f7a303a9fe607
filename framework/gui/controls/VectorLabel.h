// Static text in the toolkit's palette; never takes the mouse.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cview.h"

#include <string>

namespace mfk::gui
{

class VectorLabel : public VSTGUI::CView
{
public:
    VectorLabel(const VSTGUI::CRect& size, const std::string& text);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;

    void setText(const std::string& newText);
    void setFontSize(float size);
    void setBold(bool state);
    // 0 left, 1 centre, anything else right.
    void setAlign(int value);
    // 0 primary text, anything else dim.
    void setTone(int value);
    // Overrides the tone from now on.
    void setColour(const VSTGUI::CColor& value);
    // A text wider than the label then ends in an ellipsis where it leaves the label.
    void setShortened(bool state);

    const std::string& getText() const { return text; }
    // The colour the text is drawn in.
    VSTGUI::CColor getTextColour() const;

private:
    std::string text;
    int32_t tone = 0;
    int32_t align = 0;
    float fontSize = 13.0f;
    bool bold = false;
    bool hasColour = false;
    bool shortened = false;
    VSTGUI::CColor colour{255, 255, 255, 255};
};

} // namespace mfk::gui
