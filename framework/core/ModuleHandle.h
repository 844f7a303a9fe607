// The handle of the loaded plug-in module, stored by the module's entry point and read by the
// parts of the framework that need it (editor creation, the drawing toolkit).
#pragma once

namespace mfk
{

void* moduleHandle();
void setModuleHandle(void* handle);

} // namespace mfk
