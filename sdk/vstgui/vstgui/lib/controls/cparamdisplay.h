// A control that shows its value as text on a background with an optional frame.
#pragma once

#include "../ccolor.h"
#include "../cdrawdefs.h"
#include "../cfont.h"
#include "ccontrol.h"

#include <functional>
#include <string>

namespace VSTGUI
{

// Drawing is split into virtual steps, so a subclass can replace the background or the text alone.
// fontID is a counted reference: code that assigns it must remember the new font and forget the
// old one, as setFont does.
class CParamDisplay : public CControl
{
public:
    // The bits combine: kRoundRectStyle | kNoFrame is 32 + 64 = 96, a filled round rectangle
    // without a frame line.
    enum Style
    {
        kShadowText = 1 << 0,
        // Like k3DOut, this suppresses the plain frame line in drawBack.
        k3DIn = 1 << 1,
        k3DOut = 1 << 2,
        // Tested in draw, not in drawPlatformText, so a direct call to the latter still writes
        // text.
        kNoTextStyle = 1 << 3,
        // Skips both fill and frame; the text is still drawn.
        kNoDrawStyle = 1 << 4,
        kRoundRectStyle = 1 << 5,
        kNoFrame = 1 << 6
    };
    // Turns the value into text; false lets the display print it with its precision.
    using ValueToStringFunction2 =
        std::function<bool(float value, std::string& result, CParamDisplay* display)>;

    // Starts with no listener, a tag of -1 and the focus off; a subclass that takes input sets
    // these itself.
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, const int32_t style = 0);
    CParamDisplay(const CParamDisplay& paramDisplay);
    ~CParamDisplay() noexcept override;

    // Ignores null and the current font. The display takes its own reference, so the caller keeps
    // its own.
    virtual void setFont(CFontRef fontID);
    CFontRef getFont() const { return fontID; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return backColor; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadowColor; }
    virtual void setHoriAlign(CHoriTxtAlign hAlign);
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    virtual void setTextInset(const CPoint& p);
    CPoint getTextInset() const { return textInset; }
    virtual void setStyle(int32_t val);
    int32_t getStyle() const { return style; }
    // The number of digits after the point, used when the value function is unset or declines.
    virtual void setPrecision(uint8_t precision);
    uint8_t getPrecision() const { return valuePrecision; }
    virtual void setAntialias(bool state) { antialias = state; }
    bool getAntialias() const { return antialias; }
    virtual void setRoundRectRadius(const CCoord& radius);
    CCoord getRoundRectRadius() const { return roundRectRadius; }
    virtual void setFrameWidth(const CCoord& width);
    CCoord getFrameWidth() const { return frameWidth; }
    void setValueToStringFunction2(const ValueToStringFunction2& func);
    void setValueToStringFunction2(ValueToStringFunction2&& func);

    void draw(CDrawContext* pContext) override;
    CBaseObject* newCopy() const override { return new CParamDisplay(*this); }

protected:
    // The value as text: through the function when it gives one, else with the precision.
    std::string valueToString(float value);
    virtual void drawBack(CDrawContext* pContext, CBitmap* newBack = nullptr);
    virtual void drawPlatformText(CDrawContext* pContext, UTF8StringPtr string);
    virtual void drawPlatformText(CDrawContext* pContext, UTF8StringPtr string, const CRect& size);
    // Runs after a style change. An override has to keep marking the display dirty, or call this
    // one.
    virtual void drawStyleChanged();

    ValueToStringFunction2 valueToStringFunction;
    CHoriTxtAlign horiTxtAlign{kCenterText};
    int32_t style;
    uint8_t valuePrecision{2};
    CFontRef fontID;
    CColor fontColor{kWhiteCColor};
    CColor backColor{kBlackCColor};
    CColor frameColor{kBlackCColor};
    CColor shadowColor{kRedCColor};
    CPoint textInset{0., 0.};
    // Has an effect only together with kRoundRectStyle.
    CCoord roundRectRadius{6.};
    CCoord frameWidth{1.};
    bool antialias{true};
};

} // namespace VSTGUI
