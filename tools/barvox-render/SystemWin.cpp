// barvox-render's system calls on Windows: paths in UTF-8 turned into the UTF-16 of the wide
// calls, a file's identity from its volume and file index.
#include "System.h"

#include "platform/Utf16.h"

#include <windows.h>

#include <algorithm>

namespace vxm::barvox::render::sys
{

using mfk::platform::toUtf16;

namespace
{

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile or WriteFile is asked for, well inside its 32-bit count.
constexpr size_t kMostPerCall = size_t{1} << 30;

HANDLE handleOf(File file)
{
    return reinterpret_cast<HANDLE>(file);
}

int lastError()
{
    return static_cast<int>(GetLastError());
}

// What an open handle is, its identity and a file's size.
bool describe(HANDLE file, FileKind& kind, FileId& id, uint64_t& size, int& code)
{
    const DWORD type = GetFileType(file);
    // A device or a pipe has no file index; it is no file that an output could overwrite.
    id = {UINT64_MAX, UINT64_MAX};
    size = 0;
    if (type != FILE_TYPE_DISK)
    {
        kind = type == FILE_TYPE_CHAR ? FileKind::Device : FileKind::Other;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
    {
        code = lastError();
        return false;
    }
    kind =
        info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::Directory : FileKind::Regular;
    id = {info.dwVolumeSerialNumber,
          (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    return true;
}

} // namespace

bool lookAt(const std::string& path, FileKind& kind, FileId& id, int& code)
{
    // Opened with no access at all, only to be looked at; the backup flag lets a folder open.
    const HANDLE file = CreateFileW(toUtf16(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        code = lastError();
        return false;
    }
    uint64_t size = 0;
    const bool described = describe(file, kind, id, size, code);
    CloseHandle(file);
    return described;
}

std::string errorText(int code)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 ? mfk::platform::toUtf8(text) : std::string();
    LocalFree(text);
    // The system's sentence ends in a full stop and a line break; here it ends a message.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}

bool openForReading(const std::string& path, File& file, int& code)
{
    const HANDLE opened = CreateFileW(toUtf16(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
    {
        code = lastError();
        return false;
    }
    file = reinterpret_cast<File>(opened);
    return true;
}

bool lookAtOpen(File file, FileKind& kind, uint64_t& size, int& code)
{
    FileId id;
    return describe(handleOf(file), kind, id, size, code);
}

bool readSome(File file, uint8_t* data, size_t size, size_t& got, int& code)
{
    DWORD n = 0;
    if (!ReadFile(handleOf(file), data, static_cast<DWORD>(std::min(size, kMostPerCall)), &n,
                  nullptr))
    {
        code = lastError();
        return false;
    }
    got = n;
    return true;
}

bool writeSome(File file, const uint8_t* data, size_t size, size_t& written, int& code)
{
    DWORD n = 0;
    if (!WriteFile(handleOf(file), data, static_cast<DWORD>(std::min(size, kMostPerCall)), &n,
                   nullptr))
    {
        code = lastError();
        return false;
    }
    if (n == 0)
    {
        code = ERROR_WRITE_FAULT;
        return false;
    }
    written = n;
    return true;
}

bool skipForward(File file, uint64_t size, int& code)
{
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(handleOf(file), distance, nullptr, FILE_CURRENT))
    {
        code = lastError();
        return false;
    }
    return true;
}

void closeFile(File file)
{
    CloseHandle(handleOf(file));
}

void widenPipe(File) {}

// %CommonProgramFiles%\VST3\vxm_barvox.vst3, where the installer puts it and hosts look.
std::string installedBundle()
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableW(L"CommonProgramFiles", folder, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return {};
    return mfk::platform::toUtf8(folder) + "\\VST3\\vxm_barvox.vst3";
}

const char* const kInstalledBundleHelp = "%CommonProgramFiles%\\VST3\\vxm_barvox.vst3";

const char* const kOutputFilesHelp =
    "An output file (-o, --save-state) appears when complete. A hard-linked output is\n"
    "replaced by a new file: its other names keep the old contents. A read-only file\n"
    "is not replaced, and a symbolic link is replaced rather than followed. Inputs and\n"
    "outputs are files: a device (NUL, CON) or a pipe is refused.\n";

bool standardErrorIsTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Spaces over the longest progress line: a console shows escape sequences only when told to.
const char* const kClearLine = "\r                    \r";

} // namespace vxm::barvox::render::sys
