// UTF8String: the toolkit's UTF-8 text value.
#pragma once

#include "vstguibase.h"

#include <string>

namespace VSTGUI
{

class UTF8String
{
public:
    using StringType = std::string;
    using SizeType = StringType::size_type;

    UTF8String(UTF8StringPtr str = nullptr) : string(str ? str : "") {}
    explicit UTF8String(const std::string& str) : string(str) {}
    UTF8String(std::string&& str) noexcept : string(std::move(str)) {}
    UTF8String(const UTF8String&) = default;
    UTF8String(UTF8String&&) noexcept = default;
    UTF8String& operator=(const UTF8String&) = default;
    UTF8String& operator=(UTF8String&&) noexcept = default;
    UTF8String& operator=(UTF8StringPtr str)
    {
        assign(str);
        return *this;
    }
    UTF8String& operator=(const std::string& str)
    {
        string = str;
        return *this;
    }

    void assign(UTF8StringPtr str) { string = str ? str : ""; }
    void clear() noexcept { string.clear(); }
    bool empty() const noexcept { return string.empty(); }
    // Number of bytes.
    SizeType getByteCount() const noexcept { return string.size(); }
    // Number of characters (code points).
    SizeType length() const noexcept
    {
        SizeType n = 0;
        for (unsigned char c : string)
            if ((c & 0xC0) != 0x80)
                ++n;
        return n;
    }

    UTF8StringPtr data() const noexcept { return string.c_str(); }
    const std::string& getString() const noexcept { return string; }
    operator UTF8StringPtr() const noexcept { return string.c_str(); }

    bool operator==(UTF8StringPtr str) const { return string == (str ? str : ""); }
    bool operator!=(UTF8StringPtr str) const { return !(*this == str); }
    bool operator==(const UTF8String& o) const { return string == o.string; }
    bool operator!=(const UTF8String& o) const { return string != o.string; }
    bool operator==(const std::string& o) const { return string == o; }
    bool operator!=(const std::string& o) const { return string != o; }

    UTF8String& operator+=(const UTF8String& o)
    {
        string += o.string;
        return *this;
    }
    UTF8String& operator+=(UTF8StringPtr str)
    {
        if (str)
            string += str;
        return *this;
    }
    UTF8String operator+(const UTF8String& o) const { return UTF8String(string + o.string); }
    UTF8String operator+(UTF8StringPtr str) const { return UTF8String(string + (str ? str : "")); }

private:
    std::string string;
};

} // namespace VSTGUI
