// barvox-render: runs a MIDI file through the vxm Barvox plug-in like a host and writes or
// prints what the plug-in sends on.
#include "RenderCommand.h"

#ifndef BARVOX_DEFAULT_BUNDLE
#error "BARVOX_DEFAULT_BUNDLE names the bundle of this build"
#endif

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, started by the bundle's editor toolkit, keeps one configuration for the life of
// the process; the leak checker of sanitizer builds should not report it.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
// ... and say nothing about that, so that a failure stays one line on standard error.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

int main(int argc, char** argv)
{
    return vxm::barvox::render::runRenderCommand(argc, argv, BARVOX_DEFAULT_BUNDLE);
}
