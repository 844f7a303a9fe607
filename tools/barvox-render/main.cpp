// barvox-render: runs a MIDI file through the vxm Barvox plug-in like a host and writes or
// prints what the plug-in sends on.
#include "RenderCommand.h"

#include "framework/core/LeakCheckDefaults.h"

#ifndef BARVOX_DEFAULT_BUNDLE
#error "BARVOX_DEFAULT_BUNDLE names the bundle of this build"
#endif

int main(int argc, char** argv)
{
    return vxm::barvox::render::runRenderCommand(argc, argv, BARVOX_DEFAULT_BUNDLE);
}
