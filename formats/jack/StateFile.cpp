#include "StateFile.h"

#include "platform/Platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace vxm::barvox::jack
{

std::string defaultStatePath()
{
    const std::string config = mfk::platform::userConfigFolder();
    return mfk::platform::joinPath(config.empty() ? "." : config, "vxm/barvox/state");
}

std::string editorStatePath(const std::string& statePath)
{
    return statePath + ".editor";
}

bool setAside(const std::string& path, std::string& asideName, std::string& why)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    for (int n = 0; n < 100; ++n)
    {
        asideName = n == 0 ? base : base + "-" + std::to_string(n);
        struct stat st
        {
        };
        if (::lstat(asideName.c_str(), &st) == 0)
            continue;
        if (std::rename(path.c_str(), asideName.c_str()) == 0)
            return true;
        why = std::strerror(errno);
        return false;
    }
    why = "no free name beside it";
    return false;
}

} // namespace vxm::barvox::jack
