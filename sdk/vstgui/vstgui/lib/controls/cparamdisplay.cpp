/*
 * Draws a value as text over a filled and framed background, steered by the style bits. draw
 * paints the background, then the text, and then clears the dirty state. The setters here store
 * their value and call drawStyleChanged, which marks the display dirty. The font is counted by
 * hand: the constructors take a reference, setFont swaps it and the destructor gives it back.
 */
#include "cparamdisplay.h"

#include "../cdrawcontext.h"
#include "../cgraphicspath.h"

#include <cstdio>

namespace VSTGUI
{

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, const int32_t style)
    : CControl(size, nullptr, -1, background), style(style), fontID(kNormalFont)
{
    // The font object is shared, so the display takes a reference to match the forget in the
    // destructor.
    fontID->remember();
    // CControl's constructor turned the focus on. COptionMenu and CTextEdit turn it on again after
    // this.
    setWantsFocus(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& v)
    : IReference(), CControl(v), valueToStringFunction(v.valueToStringFunction),
      horiTxtAlign(v.horiTxtAlign), style(v.style), valuePrecision(v.valuePrecision),
      fontID(v.fontID), fontColor(v.fontColor), backColor(v.backColor), frameColor(v.frameColor),
      shadowColor(v.shadowColor), textInset(v.textInset), roundRectRadius(v.roundRectRadius),
      frameWidth(v.frameWidth), antialias(v.antialias)
{
    // The copied pointer brings no reference with it; without this, two destructors would release
    // a single one.
    if (fontID)
        fontID->remember();
}

CParamDisplay::~CParamDisplay() noexcept
{
    if (fontID)
        fontID->forget();
}

void CParamDisplay::setFont(CFontRef font)
{
    // Null is refused, so the display keeps the font it has.
    if (!font || font == fontID)
        return;
    font->remember();
    if (fontID)
        fontID->forget();
    fontID = font;
    drawStyleChanged();
}

void CParamDisplay::setFontColor(CColor color)
{
    // Setting the same colour again stops here and does not mark the display dirty.
    if (fontColor == color)
        return;
    fontColor = color;
    drawStyleChanged();
}

void CParamDisplay::setBackColor(CColor color)
{
    if (backColor == color)
        return;
    backColor = color;
    drawStyleChanged();
}

void CParamDisplay::setFrameColor(CColor color)
{
    if (frameColor == color)
        return;
    frameColor = color;
    drawStyleChanged();
}

void CParamDisplay::setShadowColor(CColor color)
{
    if (shadowColor == color)
        return;
    shadowColor = color;
    drawStyleChanged();
}

void CParamDisplay::setHoriAlign(CHoriTxtAlign hAlign)
{
    if (horiTxtAlign == hAlign)
        return;
    horiTxtAlign = hAlign;
    drawStyleChanged();
}

void CParamDisplay::setTextInset(const CPoint& p)
{
    if (textInset == p)
        return;
    textInset = p;
    drawStyleChanged();
}

void CParamDisplay::setStyle(int32_t val)
{
    if (style == val)
        return;
    style = val;
    drawStyleChanged();
}

void CParamDisplay::setPrecision(uint8_t precision)
{
    if (valuePrecision == precision)
        return;
    valuePrecision = precision;
    drawStyleChanged();
}

void CParamDisplay::setRoundRectRadius(const CCoord& radius)
{
    roundRectRadius = radius;
    drawStyleChanged();
}

void CParamDisplay::setFrameWidth(const CCoord& width)
{
    frameWidth = width;
    drawStyleChanged();
}

void CParamDisplay::setValueToStringFunction2(const ValueToStringFunction2& func)
{
    valueToStringFunction = func;
    drawStyleChanged();
}

void CParamDisplay::setValueToStringFunction2(ValueToStringFunction2&& func)
{
    valueToStringFunction = std::move(func);
    drawStyleChanged();
}

void CParamDisplay::drawStyleChanged()
{
    // This also moves oldValue away from value, so the display counts as dirty although its value
    // is the same.
    setDirty(true);
}

std::string CParamDisplay::valueToString(float v)
{
    std::string text;
    // The function may decline by returning false; what it wrote into text is then dropped.
    if (valueToStringFunction && valueToStringFunction(v, text, this))
        return text;
    char buffer[64];
    // A precision of 2 turns 0.5 into 0.50. Text beyond 63 characters is cut off, and snprintf
    // still terminates it.
    std::snprintf(buffer, sizeof(buffer), "%.*f", static_cast<int>(valuePrecision), v);
    return buffer;
}

void CParamDisplay::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    drawBack(pContext);
    if (!(style & kNoTextStyle))
        drawPlatformText(pContext, valueToString(value).c_str());
    // Also copies value into oldValue, so a later change of value makes isDirty true again.
    setDirty(false);
}

void CParamDisplay::drawBack(CDrawContext* pContext, CBitmap* /*newBack*/)
{
    if (style & kNoDrawStyle)
        return;
    pContext->saveGlobalState();
    pContext->setDrawMode(kAntiAliasing | kNonIntegralMode);
    // kNoFrame, either 3D style or a width of 0 turns the frame line off.
    const bool drawFrame = !(style & (kNoFrame | k3DIn | k3DOut)) && frameWidth > 0.;
    CRect r(size);
    // A stroke lies half on each side of its path. For a width of 2 on a view from 0 to 100, the
    // path runs from 1 to 99 and the line covers 0 to 2 and 98 to 100.
    if (drawFrame)
        r.inset(frameWidth / 2., frameWidth / 2.);
    if (style & kRoundRectStyle)
    {
        // owned takes over the reference of the new path. Without a path neither fill nor frame is
        // drawn.
        auto path = owned(pContext->createRoundRectGraphicsPath(r, roundRectRadius));
        if (path)
        {
            if (!getTransparency())
            {
                // The fill comes first, because the inner half of the frame line lies over it.
                pContext->setFillColor(backColor);
                pContext->drawGraphicsPath(path, CDrawContext::kPathFilled);
            }
            if (drawFrame)
            {
                pContext->setFrameColor(frameColor);
                pContext->setLineWidth(frameWidth);
                pContext->setLineStyle(kLineSolid);
                pContext->drawGraphicsPath(path, CDrawContext::kPathStroked);
            }
        }
    }
    else
    {
        if (!getTransparency())
        {
            pContext->setFillColor(backColor);
            // Fills the whole view and not the inset r; the frame then covers the edge of the
            // fill.
            pContext->drawRect(size, kDrawFilled);
        }
        if (drawFrame)
        {
            pContext->setFrameColor(frameColor);
            pContext->setLineWidth(frameWidth);
            pContext->setLineStyle(kLineSolid);
            pContext->drawRect(r, kDrawStroked);
        }
    }
    pContext->restoreGlobalState();
}

void CParamDisplay::drawPlatformText(CDrawContext* pContext, UTF8StringPtr string)
{
    drawPlatformText(pContext, string, size);
}

void CParamDisplay::drawPlatformText(CDrawContext* pContext, UTF8StringPtr string,
                                     const CRect& area)
{
    if (!string || !*string || !fontID)
        return;
    CRect textRect(area);
    // The inset applies on both sides: an x inset of 4 leaves 92 of a width of 100.
    textRect.inset(textInset.x, textInset.y);
    pContext->saveGlobalState();
    pContext->setFont(fontID);
    if (style & kShadowText)
    {
        // The shadow sits one unit right and down, and is drawn first so that the text lies on
        // top.
        CRect shadow(textRect);
        shadow.offset(1., 1.);
        pContext->setFontColor(shadowColor);
        pContext->drawString(string, shadow, horiTxtAlign, antialias);
    }
    pContext->setFontColor(fontColor);
    pContext->drawString(string, textRect, horiTxtAlign, antialias);
    pContext->restoreGlobalState();
}

} // namespace VSTGUI
