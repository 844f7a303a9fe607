#include "platform/Platform.h"

#include <windows.h>

namespace mfk::platform
{

namespace
{
std::string toUtf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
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
    const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (size <= 0)
        return false;
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
    return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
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
