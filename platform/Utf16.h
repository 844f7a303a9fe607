// UTF-8, in which the framework and its programs keep text and paths, to and from the UTF-16 of
// Windows' wide-character calls. Windows only (PlatformWin.cpp).
#pragma once

#include <string>

namespace mfk::platform
{

// What is no valid UTF-8 or UTF-16 becomes U+FFFD, as Windows converts it.
std::wstring toUtf16(const std::string& utf8);
std::string toUtf8(const wchar_t* utf16);
inline std::string toUtf8(const std::wstring& utf16)
{
    return toUtf8(utf16.c_str());
}

} // namespace mfk::platform
