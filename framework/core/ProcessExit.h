// Whether the process is ending: a host may still call in from its exit handlers (or from a
// library that is detached after this module) once the runtime has destroyed this module's
// static objects, when what stands behind the host's own interfaces may be gone too.
#pragma once

namespace mfk
{

// Starts watching, if not yet. At exit, static objects made after the first call (the host's
// as well as this module's) are destroyed before processExiting turns true, the host's exit
// handlers registered before it run after.
void watchProcessExit() noexcept;
// True once the static objects of this module are being destroyed: at exit, or as the module
// is unloaded.
bool processExiting() noexcept;

} // namespace mfk
