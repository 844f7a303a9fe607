#include "StateFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxm::barvox::jack
{

namespace
{

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool makeFolders(const std::string& folder, std::string& why)
{
    struct stat st
    {
    };
    if (::stat(folder.c_str(), &st) == 0)
        return true;
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent, why))
        return false;
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
    {
        why = folder + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string defaultStatePath()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (xdg && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.config";
    }
    return base + "/vxm/barvox/state";
}

std::string editorStatePath(const std::string& statePath)
{
    return statePath + ".editor";
}

ReadResult readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return ReadResult::Missing;
        why = std::strerror(errno);
        return ReadResult::Unreadable;
    }
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        why = "not a file";
        ::close(fd);
        return ReadResult::Unreadable;
    }
    uint8_t chunk[4096];
    for (;;)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            why = std::strerror(errno);
            ::close(fd);
            return ReadResult::Unreadable;
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return ReadResult::Read;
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

bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, why))
        return false;
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
    {
        why = folder + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written)
    {
        why = std::strerror(written ? errno : error);
        ::unlink(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        why = std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself lasts once the folder's entry is on disk.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace vxm::barvox::jack
