// vxm-barvox: vxm Barvox as a JACK client.
#include "Options.h"
#include "Standalone.h"

#include "framework/core/Version.h"

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The toolkit's fontconfig keeps its configuration for the life of the process, and a sanitizer
// build's leak checker would report it on every quit, and say so, beside the program's lines.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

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
