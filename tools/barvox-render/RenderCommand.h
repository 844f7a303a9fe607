// barvox-render as a whole, from its command line to its exit status; each system's entry point
// (main.cpp, mainWin.cpp) hands it the arguments as UTF-8.
#pragma once

#include <string>

namespace vxm::barvox::render
{

// Runs the program on argv[1] to argv[argc - 1]; bundleDefault is the bundle taken without
// --bundle (the build's own), empty for the installed one (the program that ships).
int runRenderCommand(int argc, const char* const* argv, const std::string& bundleDefault);

} // namespace vxm::barvox::render
