// Keeps the system's fonts out of sight of a test program, so that its font tests see only the
// families it adds itself (the faces of its Fonts folder).
#include <cstdlib>

namespace
{

// Before main, so before fontconfig reads its configuration at the first text drawn.
struct IsolatedFonts
{
    IsolatedFonts() { ::setenv("FONTCONFIG_FILE", MFK_TEST_FONTCONFIG, 1); }
} isolatedFonts;

} // namespace
