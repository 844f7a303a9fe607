// vxm-barvox: vxm Barvox as a JACK client.
#include "Options.h"
#include "Standalone.h"

#include "framework/core/LeakCheckDefaults.h"
#include "framework/core/Version.h"

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace vxm::barvox::jack;
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "vxm-barvox: %s\n", error.c_str());
        return 1;
    }
    if (options.help)
    {
        std::fputs(usageText(), stdout);
        return 0;
    }
    if (options.version)
    {
        std::printf("vxm-barvox %s\n", mfk::kVersion);
        return 0;
    }
    return runStandalone(options, argv[0]);
}
