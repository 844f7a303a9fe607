#include "platform/Platform.h"
#include "platform/Utf16.h"

#include <windows.h>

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

} // namespace mfk::platform
