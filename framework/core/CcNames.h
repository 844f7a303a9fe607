// The conventional names of MIDI controller numbers, shown beside a controller number by the
// editor's CC picker and in the text hosts show for a controller-number parameter.
#pragma once

namespace mfk
{

// The conventional name of controller number n, or null for a number without one.
const char* standardControllerName(int n) noexcept;

} // namespace mfk
