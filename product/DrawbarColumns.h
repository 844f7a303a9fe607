// Where the editor's pages put the nine drawbars, and how each is captioned and coloured.
#pragma once

#include "framework/gui/controls/Theme.h"
#include "product/BarvoxParams.h"

#include <array>

namespace vxm::barvox
{

struct DrawbarColumn
{
    const char* caption; // the footage: "16", "5¹⁄₃", ...
    VSTGUI::CColor colour;
};

// Footage order, 16' to 1'.
inline constexpr std::array<DrawbarColumn, kDrawbars> kDrawbarColumns = {{
    {"16", mfk::gui::Theme::orange},
    {"5\u00B9\u2044\u2083", mfk::gui::Theme::orange},
    {"8", mfk::gui::Theme::text},
    {"4", mfk::gui::Theme::text},
    {"2\u00B2\u2044\u2083", mfk::gui::Theme::accent},
    {"2", mfk::gui::Theme::text},
    {"1\u00B3\u2044\u2085", mfk::gui::Theme::accent},
    {"1\u00B9\u2044\u2083", mfk::gui::Theme::accent},
    {"1", mfk::gui::Theme::text},
}};

// Three groups of three columns, 40 wide, with 8 more between groups.
constexpr double drawbarColumnCentre(int j)
{
    return 103 + 40 * j + 8 * (j / 3);
}

} // namespace vxm::barvox
