// The vertical slider: a rounded track with a filled part and a round thumb, optional title
// above and value below; value 0 at the bottom or, drawbar style, at the top.
#pragma once

#include "framework/gui/controls/VectorControlBase.h"

#include "vstgui/lib/ccolor.h"

namespace mfk::gui
{

class VectorVSlider : public VectorControlBase
{
public:
    enum FillDirection : int32_t
    {
        FromBottom = 0,
        FromTop = 1
    };

    VectorVSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
    void onMouseDownEvent(VSTGUI::MouseDownEvent& event) override;
    void onMouseMoveEvent(VSTGUI::MouseMoveEvent& event) override;
    void onMouseUpEvent(VSTGUI::MouseUpEvent& event) override;
    void onMouseCancelEvent(VSTGUI::MouseCancelEvent& event) override;
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override;
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override;

    void setFillDirection(int direction);
    void setThumbRadius(double radius);
    void setTrackWidth(double width);
    void setTitleFontSize(double size);
    void setValueFontSize(double size);
    void setFillColour(const VSTGUI::CColor& colour);
    void setThumbColour(const VSTGUI::CColor& colour);

    // Where the thumb centre travels, in the coordinates of the view size.
    double getTrackTop() const;
    double getTrackBottom() const;
    double getThumbY() const;
    // The value a thumb centre at y stands for; not clamped.
    double valueAtY(double y) const;

    int32_t getFillDirection() const { return fillDirection; }
    double getThumbRadius() const { return thumbRadius; }
    double getTrackWidth() const { return trackWidth; }
    bool isDragging() const { return dragging; }

private:
    double thumbYFor(double v) const;
    void dragTo(double y);
    // Release and cancel alike close the drag's edit.
    void endDrag(VSTGUI::Event& event);

    int32_t fillDirection = FromBottom;
    double thumbRadius = 11.0;
    double trackWidth = 6.0;
    double titleFontSize = 11.0;
    double valueFontSize = 11.0;
    VSTGUI::CColor fillColour;
    VSTGUI::CColor thumbColour;
    bool dragging = false;
    double grabOffset = 0.0;
};

} // namespace mfk::gui
