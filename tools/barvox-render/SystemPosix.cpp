// barvox-render's system calls on Linux and other POSIX systems.
#include "System.h"

#include "PluginHost.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxm::barvox::render::sys
{

namespace
{

FileKind kindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return FileKind::Regular;
    if (S_ISFIFO(st.st_mode))
        return FileKind::Fifo;
    if (S_ISDIR(st.st_mode))
        return FileKind::Directory;
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return FileKind::Device;
    if (S_ISSOCK(st.st_mode))
        return FileKind::Socket;
    return FileKind::Other;
}

int descriptor(File file)
{
    return static_cast<int>(file);
}

} // namespace

bool lookAt(const std::string& path, FileKind& kind, FileId& id, int& code)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0)
    {
        code = errno;
        return false;
    }
    id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    kind = kindOf(st);
    return true;
}

std::string errorText(int code)
{
    return std::strerror(code);
}

bool openForReading(const std::string& path, File& file, int& code)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        code = errno;
        return false;
    }
    file = fd;
    return true;
}

bool lookAtOpen(File file, FileKind& kind, uint64_t& size, int& code)
{
    struct stat st
    {
    };
    if (::fstat(descriptor(file), &st) != 0)
    {
        code = errno;
        return false;
    }
    kind = kindOf(st);
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool readSome(File file, uint8_t* data, size_t size, size_t& got, int& code)
{
    ssize_t n = 0;
    do
        n = ::read(descriptor(file), data, size);
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        code = errno;
        return false;
    }
    got = static_cast<size_t>(n);
    return true;
}

bool writeSome(File file, const uint8_t* data, size_t size, size_t& written, int& code)
{
    ssize_t n = 0;
    do
        n = ::write(descriptor(file), data, size);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
    {
        code = n < 0 ? errno : EIO;
        return false;
    }
    written = static_cast<size_t>(n);
    return true;
}

bool skipForward(File file, uint64_t size, int& code)
{
    if (::lseek(descriptor(file), static_cast<off_t>(size), SEEK_CUR) < 0)
    {
        code = errno;
        return false;
    }
    return true;
}

void closeFile(File file)
{
    ::close(descriptor(file));
}

void widenPipe([[maybe_unused]] File file)
{
#ifdef F_SETPIPE_SZ
    // A pipe of 1 MiB passes a long file in fewer, larger reads; only faster when it works.
    ::fcntl(descriptor(file), F_SETPIPE_SZ, 1 << 20);
#endif
}

// ~/.vst3/vxm_barvox.vst3, else the system-wide one of the Debian package and of install.sh
// --system when only that is there; empty without a home folder and a system-wide bundle.
std::string installedBundle()
{
    std::string home;
    if (const char* env = std::getenv("HOME"))
        home = env;
    if (home.empty())
        if (const passwd* pw = ::getpwuid(::getuid()))
            home = pw->pw_dir ? pw->pw_dir : "";
    const std::string own = home.empty() ? std::string() : home + "/.vst3/vxm_barvox.vst3";
    const std::string system = "/usr/lib/vst3/vxm_barvox.vst3";
    return (own.empty() || !PluginHost::isBundle(own)) && PluginHost::isBundle(system) ? system
                                                                                       : own;
}

const char* const kInstalledBundleHelp = "~/.vst3/vxm_barvox.vst3";

const char* const kOutputFilesHelp =
    "An output file (-o, --save-state) appears when complete, with the mode and, where\n"
    "allowed, the owner of the file it replaces. A hard-linked output is replaced by a\n"
    "new file: its other names keep the old contents. A pipe or device is written in\n"
    "place, once the input and the state are read.\n";

bool standardErrorIsTerminal()
{
    return ::isatty(STDERR_FILENO) != 0;
}

const char* const kClearLine = "\r\033[K";

} // namespace vxm::barvox::render::sys
