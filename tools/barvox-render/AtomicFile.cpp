// Temporary file plus rename.
#include "AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTempsAndRaise(int signal)
{
    for (std::atomic<const char*>& slot : pendingTemps)
        if (const char* temp = slot.load())
            ::unlink(temp);
    // The handler was reset on entry, so the signal now ends the program with its usual status.
    ::raise(signal);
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

AtomicFile::AtomicFile(std::string finalPath) : path(std::move(finalPath)) {}

AtomicFile::~AtomicFile()
{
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
    for (int i = 0; i < kSlots && slot < 0; ++i)
    {
        const char* none = nullptr;
        if (pendingTemps[i].compare_exchange_strong(none, temp.c_str()))
            slot = i;
    }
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
    forget();
    return true;
}

} // namespace vxm::barvox::render
