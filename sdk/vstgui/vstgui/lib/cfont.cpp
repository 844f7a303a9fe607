#include "cfont.h"

namespace VSTGUI
{

CFontDesc::CFontDesc(const UTF8String& name, const CCoord& size, const int32_t style)
    : name(name), size(size), style(style)
{
}

CFontDesc::CFontDesc(const CFontDesc& font)
    : IReference(), AtomicReferenceCounted(), name(font.name), size(font.size), style(font.style)
{
}

CFontDesc& CFontDesc::operator=(const CFontDesc& font)
{
    name = font.name;
    size = font.size;
    style = font.style;
    return *this;
}

bool CFontDesc::operator==(const CFontDesc& font) const
{
    return name == font.name && size == font.size && style == font.style;
}

namespace
{

// Never released: they live as long as the process, like the toolkit's own.
CFontRef makeGlobal(UTF8StringPtr family, CCoord size, int32_t style = kNormalFace)
{
    return new CFontDesc(family, size, style);
}

} // namespace

const CFontRef kSystemFont = makeGlobal("sans-serif", 12);
const CFontRef kNormalFontVeryBig = makeGlobal("sans-serif", 18);
const CFontRef kNormalFontBig = makeGlobal("sans-serif", 14);
const CFontRef kNormalFont = makeGlobal("sans-serif", 12);
const CFontRef kNormalFontSmall = makeGlobal("sans-serif", 11);
const CFontRef kNormalFontSmaller = makeGlobal("sans-serif", 10);
const CFontRef kNormalFontVerySmall = makeGlobal("sans-serif", 9);
const CFontRef kSymbolFont = makeGlobal("Symbol", 12);

} // namespace VSTGUI
