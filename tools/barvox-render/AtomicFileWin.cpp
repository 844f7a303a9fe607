// Temporary file plus rename on Windows: MoveFileExW replaces the name given, and the console's
// control handler takes the temporary files away.
#include "AtomicFile.h"

#include "platform/Utf16.h"

#include <windows.h>

#include <mutex>

namespace vxm::barvox::render
{

using mfk::platform::toUtf16;

namespace
{

// The temporary files a console event must not leave behind. The handler runs on a thread of
// its own, so it reads them under the lock and keeps the lock until the process ends: an
// AtomicFile that withdraws its name then waits, and its file is gone or renamed, never half.
constexpr int kSlots = 8;
std::mutex tableLock;
std::wstring pendingTemps[kSlots];
// Names tried for a temporary file before the folder is taken to refuse one.
constexpr int kTempAttempts = 100;

BOOL WINAPI removeTempsAndEnd(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT &&
        event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    tableLock.lock();
    // Each is open for writing, shared for deletion: it goes when the process has ended.
    for (const std::wstring& temp : pendingTemps)
        if (!temp.empty())
            DeleteFileW(temp.c_str());
    // The status Windows gives a console program that Ctrl+C ends. Ended at once, as a signal
    // ends a program: ExitProcess would detach the plug-in's DLL while the main thread, stopped
    // wherever it was, may hold a lock that the detaching waits for.
    TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    return TRUE;
}

std::wstring fullPathOf(const std::wstring& path)
{
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (n == 0 || n >= size)
        return {};
    full.resize(n);
    return full;
}

size_t lastSeparator(const std::wstring& path)
{
    return path.find_last_of(L"\\/");
}

// A folder as the file system names it, through links and short names, where it exists.
std::wstring finalPathOf(const std::wstring& folder)
{
    const HANDLE handle =
        CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return folder;
    std::wstring final(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, final.data(), MAX_PATH, FILE_NAME_NORMALIZED);
    if (n >= MAX_PATH)
    {
        final.resize(n);
        n = GetFinalPathNameByHandleW(handle, final.data(), n, FILE_NAME_NORMALIZED);
    }
    CloseHandle(handle);
    if (n == 0 || n >= final.size())
        return folder;
    final.resize(n);
    return final;
}

// Six letters and digits of a name no other run is likely to pick at the same moment.
std::wstring uniqueSuffix(unsigned attempt)
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    uint64_t mix = static_cast<uint64_t>(now.QuadPart) ^ (uint64_t{GetCurrentProcessId()} << 40) ^
                   (uint64_t{attempt} * 0x9E3779B97F4A7C15u);
    const wchar_t digits[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    std::wstring suffix;
    for (int i = 0; i < 6; ++i, mix /= 36)
        suffix += digits[mix % 36];
    return suffix;
}

} // namespace

void AtomicFile::removeTemporariesOnSignals()
{
    // A program started with Ctrl+C turned off is not called for it: that stays as it was.
    SetConsoleCtrlHandler(removeTempsAndEnd, TRUE);
}

std::string AtomicFile::destination(const std::string& path)
{
    std::wstring full = fullPathOf(toUtf16(path));
    if (full.empty())
        return path;
    const size_t cut = lastSeparator(full);
    if (cut != std::wstring::npos)
        full = finalPathOf(full.substr(0, cut + 1)) + L"\\" + full.substr(cut + 1);
    // Windows' file systems compare names without case.
    std::wstring upper(full.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, full.c_str(),
                      static_cast<int>(full.size()), upper.data(), static_cast<int>(upper.size()),
                      nullptr, nullptr, 0) == 0)
        return mfk::platform::toUtf8(full);
    return mfk::platform::toUtf8(upper);
}

AtomicFile::~AtomicFile()
{
    if (fd != sys::kNoFile)
        CloseHandle(reinterpret_cast<HANDLE>(fd));
    if (!temp.empty() && !committed)
        DeleteFileW(toUtf16(temp).c_str());
    forget();
}

void AtomicFile::forget()
{
    if (slot < 0)
        return;
    std::lock_guard<std::mutex> lock(tableLock);
    pendingTemps[slot].clear();
    slot = -1;
}

bool AtomicFile::create(std::string& error)
{
    const std::wstring wide = toUtf16(path);
    sys::FileKind kind{};
    sys::FileId id;
    int code = 0;
    if (sys::lookAt(path, kind, id, code))
    {
        if (const char* what = sys::notAFile(kind))
        {
            error = path + what;
            return false;
        }
        // As Windows' own copy treats one: not to be overwritten.
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        {
            error = path + ": cannot replace a read-only file";
            return false;
        }
    }
    const std::wstring full = fullPathOf(wide);
    const size_t cut = lastSeparator(full);
    if (cut == std::wstring::npos)
    {
        error = failure("cannot create", ERROR_INVALID_NAME);
        return false;
    }
    target = mfk::platform::toUtf8(full);
    const std::wstring stem = full.substr(0, cut + 1) + L"." + full.substr(cut + 1) + L".";
    HANDLE made = INVALID_HANDLE_VALUE;
    std::wstring name;
    DWORD why = ERROR_FILE_EXISTS;
    for (unsigned attempt = 0;
         made == INVALID_HANDLE_VALUE && why == ERROR_FILE_EXISTS && attempt < kTempAttempts;
         ++attempt)
    {
        name = stem + uniqueSuffix(attempt);
        // Shared for deletion only, so that the console handler can take it away while open.
        made = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        why = made == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    }
    if (made == INVALID_HANDLE_VALUE)
    {
        error = failure("cannot create", static_cast<int>(why));
        return false;
    }
    fd = reinterpret_cast<sys::File>(made);
    temp = mfk::platform::toUtf8(name);
    std::lock_guard<std::mutex> lock(tableLock);
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (pendingTemps[i].empty())
        {
            pendingTemps[i] = name;
            slot = i;
        }
    return true;
}

bool AtomicFile::open(std::string&)
{
    return true; // only files are written here, and create opened the temporary one
}

int AtomicFile::closeForCommit()
{
    return CloseHandle(reinterpret_cast<HANDLE>(fd)) ? 0 : static_cast<int>(GetLastError());
}

int AtomicFile::moveIntoPlace()
{
    return MoveFileExW(toUtf16(temp).c_str(), toUtf16(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : static_cast<int>(GetLastError());
}

} // namespace vxm::barvox::render
