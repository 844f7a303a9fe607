#include "platform/Platform.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/stat.h>

namespace mfk::platform
{

std::string moduleFilePath(void* /*handle*/)
{
    // dladdr on a symbol of this module names the file it was loaded from.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleFilePath), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

bool pathExists(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0;
}

bool isPathSeparator(char c)
{
    return c == '/';
}

void yieldThread()
{
    sched_yield();
}

} // namespace mfk::platform
