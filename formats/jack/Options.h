// The standalone's command line.
#pragma once

#include <string>
#include <vector>

namespace vxm::barvox::jack
{

struct Options
{
    std::string name = "vxm-barvox"; // the JACK client's name
    std::vector<std::string> connectIn, connectOut;
    std::string statePath; // empty: the default
    bool noGui = false;
    bool help = false;
    bool version = false;
};

// False with one line in error for an unknown option or a missing value.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
const char* usageText();

} // namespace vxm::barvox::jack
