// Temporary file plus rename on POSIX systems, with the replaced file's mode and owner.
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vxm::barvox::render
{

namespace
{

// The temporary files a signal must not leave behind. The handler may only read, so the paths
// stay owned by their AtomicFile and are published and withdrawn atomically.
constexpr int kSlots = 8;
std::atomic<const char*> pendingTemps[kSlots];
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
// As the kernel's own limit on links followed in one lookup.
constexpr int kMaxLinks = 40;

int descriptor(sys::File file)
{
    return static_cast<int>(file);
}

extern "C" void removeTempsAndRaise(int signal)
{
    for (std::atomic<const char*>& slot : pendingTemps)
        if (const char* temp = slot.load())
            ::unlink(temp);
    // The handler was reset on entry, so the signal now ends the program with its usual status.
    ::raise(signal);
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Follows the symbolic links the path's last name leads through; false past kMaxLinks.
bool followLinks(const std::string& path, std::string& to)
{
    to = path;
    for (int hops = 0;; ++hops)
    {
        struct stat st
        {
        };
        if (::lstat(to.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        if (hops == kMaxLinks)
            return false;
        std::vector<char> link(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(to.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<size_t>(n) >= link.size())
            return true; // changed under us: left to the rename to find out
        const std::string next(link.data(), static_cast<size_t>(n));
        to = !next.empty() && next[0] == '/' ? next : folderOf(to) + next;
    }
}

// The replaced file's mode, and its owner and group where they can be set, for the new file.
void keepModeOf(const std::string& replaced, int fd)
{
    struct stat st
    {
    };
    if (::stat(replaced.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // Where the owner or group cannot be kept (another user's file), the new file is ours, and
    // a set-ID bit, which would then lend our rights, goes as with cp -p.
    mode_t mode = st.st_mode & 07777;
    if (::fchown(fd, st.st_uid, st.st_gid) != 0)
    {
        mode &= ~mode_t{S_ISUID};
        if (::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0)
            mode &= ~mode_t{S_ISGID};
    }
    ::fchmod(fd, mode);
}

} // namespace

void AtomicFile::removeTemporariesOnSignals()
{
    for (int signal : kSignals)
    {
        struct sigaction action
        {
        };
        action.sa_handler = removeTempsAndRaise;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        struct sigaction previous
        {
        };
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (::sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN)
            ::sigaction(signal, &previous, nullptr);
    }
}

std::string AtomicFile::destination(const std::string& path)
{
    std::string to;
    if (!followLinks(path, to))
        return path;
    const std::string folder = folderOf(to);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    if (!real)
        return to;
    std::string absolute = real;
    std::free(real);
    return absolute + (absolute.back() == '/' ? "" : "/") + to.substr(folder.size());
}

AtomicFile::~AtomicFile()
{
    if (fd != sys::kNoFile)
        ::close(descriptor(fd));
    else if (pipe && !opened)
    {
        // Given up before the pipe was opened: a reader waiting on it would wait for ever. A
        // writer that opens it without waiting and closes it again shows that reader the end.
        const int end = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (end >= 0)
            ::close(end);
    }
    if (!temp.empty() && !committed)
        ::unlink(temp.c_str());
    forget();
}

void AtomicFile::forget()
{
    if (slot >= 0)
        pendingTemps[slot].store(nullptr);
    slot = -1;
}

bool AtomicFile::create(std::string& error)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    {
        if (S_ISDIR(st.st_mode))
        {
            error = path + ": is a directory, not a file";
            return false;
        }
        // A pipe or a device cannot be replaced by a renamed file; it takes the bytes as they
        // come, as from a shell's redirection.
        inPlace = true;
        pipe = S_ISFIFO(st.st_mode);
        if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        {
            error = failure("cannot create", errno);
            return false;
        }
        return true;
    }
    if (!followLinks(path, target))
    {
        error = failure("cannot create", ELOOP);
        return false;
    }
    const std::string folder = folderOf(target);
    std::string pattern = folder + "." + target.substr(folder.size()) + ".XXXXXX";
    const int made = ::mkstemp(pattern.data());
    if (made < 0)
    {
        error = failure("cannot create", errno);
        return false;
    }
    fd = made;
    temp = pattern;
    for (int i = 0; i < kSlots && slot < 0; ++i)
    {
        const char* none = nullptr;
        if (pendingTemps[i].compare_exchange_strong(none, temp.c_str()))
            slot = i;
    }
    // mkstemp makes the file private; a new output carries the usual permissions (one that
    // replaces a file takes that file's on commit).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(made, 0666 & ~mask);
    return true;
}

bool AtomicFile::open(std::string& error)
{
    if (!inPlace || fd != sys::kNoFile)
        return true;
    // By the name given, which the system follows also where a link names no path (/dev/stdout).
    const int device = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (device < 0)
    {
        error = failure("cannot create", errno);
        return false;
    }
    fd = device;
    opened = true;
    return true;
}

int AtomicFile::closeForCommit()
{
    if (!temp.empty())
        keepModeOf(target, descriptor(fd));
    return ::close(descriptor(fd)) == 0 ? 0 : errno;
}

int AtomicFile::moveIntoPlace()
{
    return std::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

} // namespace vxm::barvox::render
