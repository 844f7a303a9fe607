#include "ctextlabel.h"

namespace VSTGUI
{

CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr txt, CBitmap* background,
                       const int32_t style)
    : CParamDisplay(size, background, style), text(txt)
{
}

CTextLabel::CTextLabel(const CTextLabel& v) : IReference(), CParamDisplay(v), text(v.text) {}

void CTextLabel::setText(const UTF8String& txt)
{
    if (text == txt)
        return;
    text = txt;
    invalid();
}

void CTextLabel::draw(CDrawContext* pContext)
{
    if (!pContext)
        return;
    drawBack(pContext);
    if (!(style & kNoTextStyle))
        drawPlatformText(pContext, text.data());
    setDirty(false);
}

} // namespace VSTGUI
