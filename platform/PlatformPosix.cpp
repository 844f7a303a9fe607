#include "platform/Platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mfk::platform
{

namespace
{

std::string reason(const std::string& path, int error)
{
    return path + ": " + std::strerror(error);
}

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
        why = reason(folder, errno);
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes)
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

// The rename reaches the disk only with its folder.
void syncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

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

std::string userConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.config";
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

FileStamp fileStamp(const std::string& path)
{
    struct stat st
    {
    };
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0)
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

ReadResult readFile(const std::string& path, std::string& bytes, std::string& why, uint64_t limit)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return ReadResult::Missing;
        why = reason(path, errno);
        return ReadResult::Unreadable;
    }
    struct stat st
    {
    };
    ReadResult result = ReadResult::Read;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        why = path + ": not a file";
        result = ReadResult::Unreadable;
    }
    char chunk[4096];
    while (result == ReadResult::Read)
    {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            why = reason(path, errno);
            result = ReadResult::Unreadable;
        }
        else if (n == 0)
            break;
        else if (bytes.size() + static_cast<size_t>(n) > limit)
        {
            why = path + ": larger than " + std::to_string(limit) + " bytes";
            result = ReadResult::Unreadable;
        }
        else
            bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    if (result != ReadResult::Read)
        bytes.clear();
    return result;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& why)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder, why))
        return false;
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
    {
        why = reason(folder, errno);
        return false;
    }
    // mkstemp makes the file private; a user's file carries the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
    {
        ::unlink(temp.c_str());
        why = reason(path, error);
        return false;
    }
    syncFolder(folder);
    return true;
}

} // namespace mfk::platform
