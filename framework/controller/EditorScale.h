// The editor's zoom factors and the rule that snaps any stored or requested factor to one of
// them; shared by the controller's state and the editor view.
#pragma once

#include <array>
#include <cmath>

namespace mfk
{

inline constexpr std::array<double, 3> kScaleSteps = {1.0, 1.5, 2.0};

// Nearest factor of kScaleSteps; a tie keeps the smaller one, anything non-finite or absurd
// gives 1.0.
inline double snapEditorScale(double x) noexcept
{
    if (!(x > -1e300 && x < 1e300))
        return 1.0;
    double best = 1.0;
    double distance = std::fabs(x - 1.0);
    for (double factor : kScaleSteps)
    {
        if (distance > std::fabs(x - factor))
        {
            best = factor;
            distance = std::fabs(x - factor);
        }
    }
    return best;
}

} // namespace mfk
