// Well-known drawbar registrations in the organists' notation ("88 8000 000": 16' first, in the
// groups of two, four and three that players write), offered on the registrations page.
#pragma once

#include <array>
#include <cstddef>

namespace vxm::barvox
{

struct Registration
{
    const char* name; // by its sound or use
    const char* drawbars;
};

using DrawbarPositions = std::array<int, 9>;

// The nine positions of text written as "88 8000 000"; false for anything else (other
// grouping, a digit above 8, more or fewer digits).
constexpr bool parseRegistration(const char* text, DrawbarPositions& out)
{
    if (!text)
        return false;
    constexpr size_t kGroupEnds[] = {2, 6, 9};
    size_t digit = 0, at = 0;
    for (size_t group = 0; group < 3; ++group)
    {
        if (group > 0 && text[at++] != ' ')
            return false;
        for (; digit < kGroupEnds[group]; ++digit, ++at)
        {
            if (text[at] < '0' || text[at] > '8')
                return false;
            out[digit] = text[at] - '0';
        }
    }
    return text[at] == '\0';
}

constexpr DrawbarPositions positionsOf(const Registration& r)
{
    DrawbarPositions p{};
    parseRegistration(r.drawbars, p);
    return p;
}

// In page order: the combo and gospel settings first, then the classic imitative ones.
inline constexpr std::array<Registration, 14> kRegistrations = {{
    {"Full organ", "88 8888 888"},
    {"Jazz comping", "88 8000 000"},
    {"Gospel", "88 8800 000"},
    {"Ballad", "83 8000 000"},
    {"Blues with sizzle", "88 8000 008"},
    {"Mellow flute", "00 8000 000"},
    {"Stopped flute", "00 5320 000"},
    {"Dulciana", "00 4432 000"},
    {"French horn", "00 8740 000"},
    {"Salicional (strings)", "00 4544 222"},
    {"Oboe", "00 4675 300"},
    {"Trumpet", "00 6876 540"},
    {"Clarinet (odd harmonics)", "00 8080 800"},
    {"Pedal bass", "80 8000 000"},
}};

constexpr bool allRegistrationsValid()
{
    for (const auto& r : kRegistrations)
    {
        DrawbarPositions p{};
        if (!parseRegistration(r.drawbars, p))
            return false;
    }
    return true;
}
static_assert(allRegistrationsValid(), "every registration is nine positions 0..8, 2-4-3");

} // namespace vxm::barvox
