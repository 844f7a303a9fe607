#include "framework/controller/Utf16Text.h"

namespace mfk
{

using Steinberg::char16;
using Steinberg::uint16;
using Steinberg::uint32;
using Steinberg::uint8;

namespace
{

constexpr uint32 kReplacement = 0xFFFD;

bool isHighSurrogate(uint32 c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(uint32 c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendUtf8(std::string& out, uint32 c)
{
    const auto byte = [](uint32 b) { return static_cast<char>(b); };
    if (c < 0x80)
        out += byte(c);
    else if (c < 0x800)
        out += {byte(0xC0 | c >> 6), byte(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
        out += {byte(0xE0 | c >> 12), byte(0x80 | (c >> 6 & 0x3F)), byte(0x80 | (c & 0x3F))};
    else
        out += {byte(0xF0 | c >> 18), byte(0x80 | (c >> 12 & 0x3F)), byte(0x80 | (c >> 6 & 0x3F)),
                byte(0x80 | (c & 0x3F))};
}

// One character of UTF-8 from text[i], i moved past it; kReplacement for bytes that make none.
uint32 nextCharacter(std::string_view text, size_t& i) noexcept
{
    const auto lead = static_cast<uint8>(text[i++]);
    if (lead < 0x80)
        return lead;
    const int extra = lead >= 0xF8 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || i + extra > text.size())
        return kReplacement;
    uint32 c = lead & (0x3F >> extra);
    for (int k = 0; k < extra; ++k)
    {
        const auto next = static_cast<uint8>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return kReplacement;
        c = c << 6 | (next & 0x3F);
    }
    i += extra;
    return c > 0x10FFFF || isHighSurrogate(c) || isLowSurrogate(c) ? kReplacement : c;
}

} // namespace

std::optional<std::string> utf8FromUtf16(const Steinberg::Vst::TChar* text)
{
    std::string out;
    for (size_t i = 0; text[i]; ++i)
    {
        uint32 c = static_cast<uint16>(text[i]);
        if (isLowSurrogate(c))
            return std::nullopt;
        if (isHighSurrogate(c))
        {
            const uint32 low = static_cast<uint16>(text[i + 1]);
            if (!isLowSurrogate(low))
                return std::nullopt;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        appendUtf8(out, c);
    }
    return out;
}

void writeString128(std::string_view text, Steinberg::Vst::String128 out) noexcept
{
    constexpr size_t kUnits = 127; // and the terminator
    size_t n = 0;
    for (size_t i = 0; i < text.size();)
    {
        const uint32 c = nextCharacter(text, i);
        if (n + (c >= 0x10000 ? 2 : 1) > kUnits)
            break;
        if (c >= 0x10000)
        {
            out[n++] = static_cast<char16>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            out[n++] = static_cast<char16>(c);
    }
    out[n] = 0;
}

} // namespace mfk
