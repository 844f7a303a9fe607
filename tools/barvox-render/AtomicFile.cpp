// Temporary file plus rename.
#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vxm::barvox::render
{

AtomicFile::AtomicFile(std::string finalPath) : path(std::move(finalPath)) {}

AtomicFile::~AtomicFile()
{
    if (!temp.empty() && !committed)
        ::unlink(temp.c_str());
}

bool AtomicFile::create(std::string& error)
{
    const size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = dir + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
    {
        error = path + ": cannot create: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    temp = pattern;
    // mkstemp makes the file private; the result should carry the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(temp.c_str(), 0666 & ~mask);
    return true;
}

bool AtomicFile::writeAll(const void* data, size_t size, std::string& error)
{
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f && std::fwrite(data, 1, size, f) == size;
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        error = path + ": cannot write: " + std::strerror(errno);
    return ok;
}

bool AtomicFile::commit(std::string& error)
{
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        error = path + ": cannot write: " + std::strerror(errno);
        return false;
    }
    committed = true;
    return true;
}

} // namespace vxm::barvox::render
