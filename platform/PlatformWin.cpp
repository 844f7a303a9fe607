#include "platform/Platform.h"
#include "platform/Utf16.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>

namespace mfk::platform
{

std::wstring toUtf16(const std::string& utf8)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    if (size <= 1)
        return {};
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, out.data(), size);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

std::string toUtf8(const wchar_t* utf16)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

namespace
{

// The system's words for error, after path.
std::string reason(const std::string& path, DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words = n && text ? toUtf8(text) : "error " + std::to_string(error);
    if (text)
        LocalFree(text);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.' ||
                              words.back() == ' '))
        words.pop_back();
    return path + ": " + words;
}

std::string folderOf(const std::string& path)
{
    const size_t split = path.find_last_of("\\/");
    return split == std::string::npos ? std::string(".") : path.substr(0, split);
}

bool makeFolders(const std::string& folder, std::string& why)
{
    const std::wstring wide = toUtf16(folder);
    // A drive ("C:") or the root exists or fails in CreateDirectoryW below.
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    const std::string parent = folderOf(folder);
    if (parent != folder && parent != "." && !makeFolders(parent, why))
        return false;
    if (!CreateDirectoryW(wide.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    {
        why = reason(folder, GetLastError());
        return false;
    }
    return true;
}
} // namespace

std::string moduleFilePath(void* handle)
{
    wchar_t buffer[520] = {};
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(handle), buffer, 520);
    if (n == 0 || n >= 520)
        return {};
    return toUtf8(buffer);
}

bool pathExists(const std::string& path)
{
    const std::wstring wide = toUtf16(path);
    return !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool isPathSeparator(char c)
{
    return c == '\\' || c == '/';
}

void yieldThread()
{
    SwitchToThread();
}

std::string userConfigFolder()
{
    const wchar_t* appData = _wgetenv(L"APPDATA");
    return appData ? toUtf8(appData) : std::string();
}

std::string joinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || isPathSeparator(folder.back()))
        return folder + name;
    return folder + "\\" + name;
}

FileStamp fileStamp(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    FileStamp stamp;
    if (!GetFileAttributesExW(toUtf16(path).c_str(), GetFileExInfoStandard, &data))
        return stamp;
    stamp.exists = true;
    stamp.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.modified =
        static_cast<int64_t>(static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32 |
                             data.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

ReadResult readFile(const std::string& path, std::string& bytes, std::string& why, uint64_t limit)
{
    bytes.clear();
    HANDLE file = CreateFileW(toUtf16(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return ReadResult::Missing;
        why = reason(path, error);
        return ReadResult::Unreadable;
    }
    ReadResult result = ReadResult::Read;
    if (GetFileType(file) != FILE_TYPE_DISK)
    {
        why = path + ": not a file";
        result = ReadResult::Unreadable;
    }
    char chunk[4096];
    while (result == ReadResult::Read)
    {
        DWORD n = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &n, nullptr))
        {
            why = reason(path, GetLastError());
            result = ReadResult::Unreadable;
        }
        else if (n == 0)
            break;
        else if (bytes.size() + n > limit)
        {
            why = path + ": larger than " + std::to_string(limit) + " bytes";
            result = ReadResult::Unreadable;
        }
        else
            bytes.append(chunk, n);
    }
    CloseHandle(file);
    if (result != ReadResult::Read)
        bytes.clear();
    return result;
}

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& why)
{
    if (!makeFolders(folderOf(path), why))
        return false;
    // A name no other writer holds: CREATE_NEW refuses one that exists.
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt)
    {
        temp = toUtf16(path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(GetTickCount64()) + "-" + std::to_string(attempt));
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
    {
        why = reason(folderOf(path), GetLastError());
        return false;
    }
    bool ok = true;
    DWORD error = 0;
    for (size_t done = 0; ok && done < bytes.size();)
    {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
        ok = WriteFile(file, bytes.data() + done, chunk, &n, nullptr) && n > 0;
        done += n;
    }
    ok = ok && FlushFileBuffers(file);
    if (!ok)
        error = GetLastError();
    CloseHandle(file);
    if (ok && !MoveFileExW(temp.c_str(), toUtf16(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    {
        ok = false;
        error = GetLastError();
    }
    if (!ok)
    {
        DeleteFileW(temp.c_str());
        why = reason(path, error);
        return false;
    }
    return true;
}

} // namespace mfk::platform
