// Start and stop of the toolkit.
#pragma once

#include "platform/platformfwd.h"

namespace VSTGUI
{

// Must run before the toolkit is used; instance is the module's handle (dlopen's on Linux).
void init(PlatformInstanceHandle instance);
void exit();

} // namespace VSTGUI
