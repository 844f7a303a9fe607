// A control that shows a fixed text.
#pragma once

#include "../cstring.h"
#include "cparamdisplay.h"

namespace VSTGUI
{

class CTextLabel : public CParamDisplay
{
public:
    CTextLabel(const CRect& size, UTF8StringPtr txt = nullptr, CBitmap* background = nullptr,
               const int32_t style = 0);
    CTextLabel(const CTextLabel& textLabel);

    // Stores the text and redraws when it differs.
    virtual void setText(const UTF8String& txt);
    virtual const UTF8String& getText() const { return text; }

    void draw(CDrawContext* pContext) override;
    CBaseObject* newCopy() const override { return new CTextLabel(*this); }

protected:
    UTF8String text;
};

} // namespace VSTGUI
