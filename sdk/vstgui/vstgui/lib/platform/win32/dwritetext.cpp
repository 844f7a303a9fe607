#include "dwritetext.h"

#include "../common/cairotext.h"
#include "dwritefonts.h"

#include <windows.h>

#include <dwrite.h>

using Microsoft::WRL::ComPtr;

namespace VSTGUI
{
namespace DWriteText
{

ComPtr<IDWriteTextLayout> makeLayout(const CFontDesc& font, const char* utf8)
{
    DWriteFonts::start();
    IDWriteFactory* factory = DWriteFonts::factory();
    if (!factory || !utf8)
        return nullptr;
    const std::wstring family =
        DWriteFonts::resolveFamily(DWriteFonts::toWide(font.getName().getString()));
    const std::wstring text = DWriteFonts::toWide(utf8);
    const double size = font.getSize() > 0. ? font.getSize() : 12.;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(factory->CreateTextFormat(
            family.c_str(), DWriteFonts::collectionFor(family),
            (font.getStyle() & kBoldFace) ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
            (font.getStyle() & kItalicFace) ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
            DWRITE_FONT_STRETCH_NORMAL, static_cast<FLOAT>(size), L"en-us", &format)))
        return nullptr;
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()),
                                         format.Get(), 100000.f, 100000.f, &layout)))
        return nullptr;
    return layout;
}

double baseline(IDWriteTextLayout* layout)
{
    DWRITE_LINE_METRICS line{};
    UINT32 count = 0;
    if (!layout || FAILED(layout->GetLineMetrics(&line, 1, &count)) || count == 0)
        return 0.;
    return line.baseline;
}

double width(IDWriteTextLayout* layout)
{
    DWRITE_TEXT_METRICS metrics{};
    if (!layout || FAILED(layout->GetMetrics(&metrics)))
        return 0.;
    return metrics.widthIncludingTrailingWhitespace;
}

} // namespace DWriteText

// The frame's overlays measure text through these, whichever back end draws it.
namespace CairoText
{

double textWidth(const CFontDesc& font, const char* text)
{
    return DWriteText::width(DWriteText::makeLayout(font, text).Get());
}

void fontMetrics(const CFontDesc& font, double& ascent, double& descent)
{
    ascent = descent = 0.;
    auto layout = DWriteText::makeLayout(font, "Xg");
    DWRITE_LINE_METRICS line{};
    UINT32 count = 0;
    if (!layout || FAILED(layout->GetLineMetrics(&line, 1, &count)) || count == 0)
        return;
    ascent = line.baseline;
    descent = line.height - line.baseline;
}

} // namespace CairoText
} // namespace VSTGUI
