#include "framework/controller/Utf16Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mfk::test
{
namespace
{

using Steinberg::Vst::String128;
using Steinberg::Vst::TChar;

std::u16string units(std::initializer_list<char16_t> list)
{
    return std::u16string(list);
}

TEST(Utf16Text, utf16_becomes_utf8_and_a_lone_surrogate_is_refused)
{
    const struct
    {
        std::u16string text;
        std::optional<std::string> utf8;
    } cases[] = {
        {u"", std::string()},
        {u" 22 ", std::string(" 22 ")},
        {u"\u00E9\u2013", std::string("\xC3\xA9\xE2\x80\x93")},
        {u"8\U0001F600", std::string("8\xF0\x9F\x98\x80")},
        {units({0xDC00, u'2'}), std::nullopt}, // a low surrogate first
        {units({u'2', 0xD800}), std::nullopt}, // a high one at the end
        {units({0xD800, u'2'}), std::nullopt}, // a high one before another character
        {units({0xD83D, 0xD83D, 0xDE00}), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8FromUtf16(reinterpret_cast<const TChar*>(c.text.c_str())), c.utf8)
            << "case " << &c - cases;
}

TEST(Utf16Text, utf8_fills_a_string128_up_to_the_last_whole_character_that_fits)
{
    const struct
    {
        std::string utf8;
        std::u16string text;
    } cases[] = {
        {"8", u"8"},
        {"\xE2\x80\x93", u"\u2013"},
        {"8\xF0\x9F\x98\x80", u"8\U0001F600"},
        {"a\xFF!", u"a\uFFFD!"},         // a byte that starts nothing
        {"a\xE2\x80", u"a\uFFFD\uFFFD"}, // cut off: each of its bytes on its own
        {"\xED\xA0\x80", u"\uFFFD"},     // an encoded surrogate
        {std::string(127, 'x'), std::u16string(127, u'x')},
        {std::string(200, 'x'), std::u16string(127, u'x')},
        // The pair would take units 127 and 128: it is left out whole.
        {std::string(126, 'x') + "\xF0\x9F\x98\x80", std::u16string(126, u'x')},
    };
    for (const auto& c : cases)
    {
        struct
        {
            String128 text;
            TChar fence[4];
        } guarded;
        for (auto& unit : guarded.text)
            unit = u'#';
        for (auto& unit : guarded.fence)
            unit = u'#';
        writeString128(c.utf8, guarded.text);
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(guarded.text)), c.text)
            << "case " << &c - cases;
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(guarded.fence), 4), u"####");
    }
}

} // namespace
} // namespace mfk::test
