#include "framework/core/ModuleHandle.h"

namespace mfk
{

namespace
{
void* storedHandle = nullptr;
} // namespace

void* moduleHandle()
{
    return storedHandle;
}

void setModuleHandle(void* handle)
{
    storedHandle = handle;
}

} // namespace mfk
