// The registration library over any file: the text written back is the text read (with a last
// line end), what it lists are valid registrations, damaged lines are named in order, and saving
// and removing a registration change exactly that one line.
#include "FuzzSupport.h"
#include "product/RegistrationLibrary.h"

#include <algorithm>
#include <string>

using mfk::fuzz::Bytes;
using vxm::barvox::DrawbarPositions;
using vxm::barvox::OwnRegistration;
using vxm::barvox::RegistrationLibrary;

namespace
{
size_t linesOf(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    // The first bytes: a registration and a name to save, up to a zero byte; the rest the file.
    DrawbarPositions p{};
    for (int& position : p)
        position = in.u8() % 10; // 9 is refused
    std::string name;
    while (in.left() > 0)
    {
        const char c = static_cast<char>(in.u8());
        if (c == '\0')
            break;
        name += c;
    }
    std::string file;
    while (in.left() > 0)
        file += static_cast<char>(in.u8());

    RegistrationLibrary lib;
    lib.parse(file);
    const std::string text = lib.text();
    FUZZ_CHECK(text == (file.empty() || file.back() == '\n' ? file : file + '\n'));
    const auto own = lib.registrations();
    for (const OwnRegistration& r : own)
    {
        FUZZ_CHECK(vxm::barvox::isValidRegistrationName(r.name));
        for (int position : r.positions)
            FUZZ_CHECK(position >= 0 && position <= 8);
    }
    const auto& damaged = lib.damagedLines();
    FUZZ_CHECK(std::is_sorted(damaged.begin(), damaged.end()));
    FUZZ_CHECK(damaged.empty() || (damaged.front() >= 1 && damaged.back() <= linesOf(text)));
    FUZZ_CHECK(own.size() + damaged.size() <= linesOf(text));

    RegistrationLibrary again;
    again.parse(text);
    FUZZ_CHECK(again.registrations() == own && again.damagedLines() == damaged);

    bool replaced = false;
    const bool valid = vxm::barvox::isValidRegistrationName(name) &&
                       std::all_of(p.begin(), p.end(), [](int v) { return v <= 8; });
    FUZZ_CHECK(lib.save({name, p}, replaced) == valid);
    if (!valid)
    {
        FUZZ_CHECK(lib.text() == text);
        return 0;
    }
    const OwnRegistration saved{vxm::barvox::trimmedName(name), p};
    const auto after = lib.registrations();
    FUZZ_CHECK(after.size() == own.size() + (replaced ? 0 : 1));
    FUZZ_CHECK(std::find(after.begin(), after.end(), saved) != after.end());
    FUZZ_CHECK(linesOf(lib.text()) == linesOf(text) + (replaced ? 0 : 1));
    RegistrationLibrary reread;
    reread.parse(lib.text());
    FUZZ_CHECK(reread.registrations() == after && reread.damagedLines() == damaged);

    FUZZ_CHECK(lib.remove(saved));
    FUZZ_CHECK(lib.registrations().size() == after.size() - 1);
    if (!replaced)
        FUZZ_CHECK(lib.text() == text && lib.damagedLines() == damaged);
    return 0;
}
