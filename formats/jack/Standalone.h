// The standalone program: the plug-in in-process between JACK's MIDI ports, its editor in a
// window of its own (or none), its state kept on disk or in the session manager's folder, and
// the main loop that carries edits, output values, connections, saves and signals.
#pragma once

#include "Options.h"

namespace vxm::barvox::jack
{

// The program's exit status: 0 after a clean quit, 1 where it could not run.
int runStandalone(const Options& options, const char* executable);

} // namespace vxm::barvox::jack
