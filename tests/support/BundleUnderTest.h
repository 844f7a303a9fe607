// The bundle that the tests of a built bundle load: this build's, or the one MFK_TEST_BUNDLE
// names, so that the packaging tests run the same tests on a bundle an installer put in place.
#pragma once

#include <cstdlib>
#include <string>

namespace mfk::test
{

inline std::string bundleUnderTest()
{
    const char* named = std::getenv("MFK_TEST_BUNDLE");
    return named && *named ? std::string(named) : std::string(MFK_BUNDLE_DIR);
}

} // namespace mfk::test
