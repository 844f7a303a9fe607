// Keeps the system's fonts out of sight of the toolkit's test program, so that its font tests
// see only the families of the test bundle's Fonts folder.
#include <cstdlib>

namespace
{

// Before main, so before fontconfig reads its configuration at the first toolkit start.
struct IsolatedFonts
{
    IsolatedFonts() { ::setenv("FONTCONFIG_FILE", MFK_TEST_FONTCONFIG, 1); }
} isolatedFonts;

} // namespace
