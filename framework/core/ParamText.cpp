#include "framework/core/ParamText.h"

#include "framework/core/CcNames.h"

#include <charconv>
#include <cmath>

namespace mfk
{
namespace
{

constexpr int kMaxDecimals = 6;

// The fewest decimals that write x exactly, at most kMaxDecimals.
int decimalsOf(double x) noexcept
{
    double scaled = std::fabs(x);
    for (int d = 0; d < kMaxDecimals; ++d, scaled *= 10.0)
        if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * (scaled > 1.0 ? scaled : 1.0))
            return d;
    return kMaxDecimals;
}

// Fixed-point text in the C locale whatever the host's locale is; no "-0".
std::string fixed(double v, int decimals)
{
    char buffer[400]; // the longest double in fixed notation with kMaxDecimals fits
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

bool equalsIgnoringCase(std::string_view text, std::string_view word) noexcept
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
        const char w = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] + 32) : word[i];
        if (c != w)
            return false;
    }
    return true;
}

int controllerNumber(double plain) noexcept
{
    const double t = !(plain >= 0.0) ? 0.0 : (plain < 127.0 ? plain : 127.0);
    return static_cast<int>(std::trunc(t + 0.5));
}

} // namespace

double plainValue(const ParamDef& def, double normalized) noexcept
{
    // The SDK keeps a NaN a host sends; it reads as 0, as the processor reads it.
    const double v = !(normalized >= 0.0) ? 0.0 : (normalized < 1.0 ? normalized : 1.0);
    switch (def.kind)
    {
    case ParamKind::Continuous:
        return def.minValue + (def.maxValue - def.minValue) * v;
    case ParamKind::Stepped:
    {
        const int32_t n = stepCount(def);
        if (n <= 0)
            return def.minValue;
        const double plain = std::trunc(n * v + 0.5) * def.step + def.minValue;
        return plain < def.maxValue ? plain : def.maxValue;
    }
    case ParamKind::Toggle:
        return v >= 0.5 ? 1.0 : 0.0;
    case ParamKind::CcNumber:
        return std::trunc(v * 127.0 + 0.5);
    default:
        return def.minValue;
    }
}

std::string plainValueText(const ParamDef& def, double plain)
{
    switch (def.kind)
    {
    case ParamKind::Stepped:
    {
        const int a = decimalsOf(def.step);
        const int b = decimalsOf(def.minValue);
        return fixed(plain, a > b ? a : b);
    }
    case ParamKind::CcNumber:
    {
        const int n = controllerNumber(plain);
        const char* name = standardControllerName(n);
        return name ? std::to_string(n) + ' ' + name : std::to_string(n);
    }
    case ParamKind::Toggle:
        return plain >= 0.5 ? "On" : "Off";
    default:
    {
        // About 10^4 steps across the range, as the SDK's four decimals give across 0..1.
        const double range = def.maxValue - def.minValue;
        int decimals = 4;
        if (range > 0.0)
        {
            const double wanted = 4.0 - std::floor(std::log10(range));
            decimals = wanted < 0.0 ? 0 : (wanted > kMaxDecimals ? kMaxDecimals : int(wanted));
        }
        return fixed(plain, decimals);
    }
    }
}

std::optional<double> plainValueFromText(const ParamDef& def, std::string_view text)
{
    const std::string_view t = trimmed(text);
    if (t.empty())
        return std::nullopt;
    if (def.kind == ParamKind::Toggle)
    {
        if (equalsIgnoringCase(t, "on"))
            return 1.0;
        if (equalsIgnoringCase(t, "off"))
            return 0.0;
    }
    // from_chars takes no plus sign of its own.
    std::string_view number = t;
    if (number.front() == '+')
    {
        number.remove_prefix(1);
        if (number.empty() || number.front() == '-' || number.front() == '+')
            return std::nullopt;
    }
    double v = 0.0;
    const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return std::nullopt;
    if (r.ptr == number.data() + number.size())
        return v;
    // A text as shown, such as a controller number with its name, reads back as well.
    if (plainValueText(def, v) == t)
        return v;
    return std::nullopt;
}

std::string_view trimmed(std::string_view text) noexcept
{
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

} // namespace mfk
