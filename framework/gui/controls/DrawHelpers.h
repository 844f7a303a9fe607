// Small drawing helpers over the VSTGUI draw context that every toolkit control is drawn with.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cdrawdefs.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cpoint.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/vstguifwd.h"

#include <string>

namespace mfk::gui
{

struct KnobStyle
{
    VSTGUI::CColor arcColour;
    VSTGUI::CColor pointerColour;
    bool focused = false;
};

// Anti-aliased, non-integral drawing; every toolkit draw starts with it.
void beginVectorDraw(VSTGUI::CDrawContext* ctx);

void fillRoundRect(VSTGUI::CDrawContext* ctx, const VSTGUI::CRect& rect, VSTGUI::CCoord radius,
                   const VSTGUI::CColor& colour);
void strokeRoundRect(VSTGUI::CDrawContext* ctx, const VSTGUI::CRect& rect, VSTGUI::CCoord radius,
                     const VSTGUI::CColor& colour, VSTGUI::CCoord width);
void fillCircle(VSTGUI::CDrawContext* ctx, const VSTGUI::CPoint& centre, VSTGUI::CCoord radius,
                const VSTGUI::CColor& colour);
void strokeCircle(VSTGUI::CDrawContext* ctx, const VSTGUI::CPoint& centre, VSTGUI::CCoord radius,
                  const VSTGUI::CColor& colour, VSTGUI::CCoord width);
// Round caps and joins.
void drawLine(VSTGUI::CDrawContext* ctx, const VSTGUI::CPoint& from, const VSTGUI::CPoint& to,
              VSTGUI::CCoord width, const VSTGUI::CColor& colour);
// Angles in radians, clockwise from straight up; a polyline with round caps and joins.
void drawArc(VSTGUI::CDrawContext* ctx, const VSTGUI::CPoint& centre, VSTGUI::CCoord radius,
             double startAngle, double endAngle, VSTGUI::CCoord width,
             const VSTGUI::CColor& colour);
// A rotary knob for value 0..1 in rect; returns the radius it used.
double drawKnob(VSTGUI::CDrawContext* ctx, const VSTGUI::CRect& rect, double value,
                const KnobStyle& style);
// Vertically centred in rect; an empty text draws nothing. The arrows U+2190 to U+2195
// (← ↑ → ↓ ↔ ↕), which the bundled faces lack, are drawn as vector arrows in the text's
// colour, sized and placed like glyphs of font, so that they look the same on every system.
void drawText(VSTGUI::CDrawContext* ctx, const std::string& text, const VSTGUI::CRect& rect,
              VSTGUI::CHoriTxtAlign align, VSTGUI::CFontDesc* font, const VSTGUI::CColor& colour);
// The width of text as drawText draws it in font, arrows included; sets ctx's font.
double textWidth(VSTGUI::CDrawContext* ctx, const std::string& text, VSTGUI::CFontDesc* font);
// text itself when it is no wider than width in font; else as many of its first characters as
// fit before an ellipsis ("…"), which alone stands for a text that does not fit at all.
std::string fitText(VSTGUI::CDrawContext* ctx, const std::string& text, VSTGUI::CFontDesc* font,
                    double width);

// No decimals when the value's range spans 10 or more, else two.
std::string formatNumber(double value, double range);
// min(width, height) / 2 - 7, kept within 8..48.
double knobRadius(const VSTGUI::CRect& rect);
VSTGUI::CPoint pointOnCircle(const VSTGUI::CPoint& centre, double radius, double angle);

} // namespace mfk::gui
