// Text with DirectWrite: one line of text in a font description, laid out for measuring and
// drawing.
#pragma once

#include "../../cfont.h"

#include <wrl/client.h>

struct IDWriteTextLayout;

namespace VSTGUI
{
namespace DWriteText
{

// One unwrapped line of utf8 in font; null when DirectWrite cannot lay it out.
Microsoft::WRL::ComPtr<IDWriteTextLayout> makeLayout(const CFontDesc& font, const char* utf8);
// Distance from the layout's top to its first baseline.
double baseline(IDWriteTextLayout* layout);
double width(IDWriteTextLayout* layout);

} // namespace DWriteText
} // namespace VSTGUI
