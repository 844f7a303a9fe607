// Font descriptions: family name, size in pixels and face style.
#pragma once

#include "cstring.h"
#include "vstguifwd.h"

namespace VSTGUI
{

enum CTxtFace
{
    kNormalFace = 0,
    kBoldFace = 1 << 1,
    kItalicFace = 1 << 2,
    kUnderlineFace = 1 << 3,
    kStrikethroughFace = 1 << 4
};

class CFontDesc : public AtomicReferenceCounted
{
public:
    CFontDesc(const UTF8String& name = "", const CCoord& size = 0, const int32_t style = 0);
    CFontDesc(const CFontDesc& font);
    ~CFontDesc() noexcept override = default;

    const UTF8String& getName() const { return name; }
    const CCoord& getSize() const { return size; }
    const int32_t& getStyle() const { return style; }

    virtual void setName(const UTF8String& newName) { name = newName; }
    virtual void setSize(CCoord newSize) { size = newSize; }
    virtual void setStyle(int32_t newStyle) { style = newStyle; }

    // The face as the back end draws it, with its metrics; made anew by each call.
    virtual const PlatformFontPtr getPlatformFont() const;

    CFontDesc& operator=(const CFontDesc& font);
    bool operator==(const CFontDesc& font) const;
    bool operator!=(const CFontDesc& font) const { return !(*this == font); }

private:
    UTF8String name;
    CCoord size;
    int32_t style;
};

// Shared fonts of the toolkit; the family is the platform's sans-serif.
extern const CFontRef kSystemFont;
extern const CFontRef kNormalFontVeryBig;
extern const CFontRef kNormalFontBig;
extern const CFontRef kNormalFont;
extern const CFontRef kNormalFontSmall;
extern const CFontRef kNormalFontSmaller;
extern const CFontRef kNormalFontVerySmall;
extern const CFontRef kSymbolFont;

} // namespace VSTGUI
