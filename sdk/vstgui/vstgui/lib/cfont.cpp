#include "cfont.h"

#include "platform/common/cairotext.h"
#include "platform/iplatformfont.h"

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

// The metrics of the face that draws text in a font: the same that the draw context centres a
// line of text by, on either back end.
class FaceMetrics final : public IPlatformFont
{
public:
    explicit FaceMetrics(const CFontDesc& font) { CairoText::fontMetrics(font, ascent, descent); }
    double getAscent() const override { return ascent; }
    double getDescent() const override { return descent; }

private:
    double ascent = 0.;
    double descent = 0.;
};

} // namespace

const PlatformFontPtr CFontDesc::getPlatformFont() const
{
    return makeOwned<FaceMetrics>(*this);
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
