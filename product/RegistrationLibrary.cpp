#include "product/RegistrationLibrary.h"

#include <utility>

namespace vxm::barvox
{

namespace
{

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The code point starting at text[i] and its length, or 0 for bytes that are no UTF-8 (an
// overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t codePointAt(std::string_view text, size_t i, char32_t& cp)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size())
        return 0;
    cp = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k)
    {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (byte(i + k) & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

} // namespace

std::string registrationText(const DrawbarPositions& positions)
{
    std::string out;
    for (size_t j = 0; j < positions.size(); ++j)
    {
        if (j == 2 || j == 6)
            out += ' ';
        out += static_cast<char>('0' + positions[j]);
    }
    return out;
}

bool isValidRegistrationName(std::string_view name)
{
    if (trimmed(name).empty())
        return false;
    for (size_t i = 0; i < name.size();)
    {
        char32_t cp = 0;
        const size_t n = codePointAt(name, i, cp);
        // Tabs are blanks; other control characters would end or garble the line.
        if (n == 0 || (cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp < 0xA0))
            return false;
        i += n;
    }
    return true;
}

std::string trimmedName(std::string_view name)
{
    return std::string(trimmed(name));
}

void RegistrationLibrary::parse(std::string_view text)
{
    lines.clear();
    damaged.clear();
    crlf = false;
    size_t number = 0;
    while (!text.empty())
    {
        const size_t end = text.find('\n');
        Line line;
        line.text = std::string(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        std::string_view body = line.text;
        if (number == 1)
            crlf = !body.empty() && body.back() == '\r';
        if (!body.empty() && body.back() == '\r')
            body.remove_suffix(1);
        if (number == 1 && body.substr(0, kBom.size()) == kBom)
            body.remove_prefix(kBom.size());
        body = trimmed(body);
        if (body.empty() || body.front() == '#')
        {
            lines.push_back(std::move(line));
            continue;
        }
        // Nine positions in their groups, blanks, a name.
        constexpr size_t kDigits = 11;
        const std::string digits(body.substr(0, kDigits));
        const std::string_view name = trimmed(body.substr(std::min(kDigits, body.size())));
        DrawbarPositions p{};
        if (body.size() > kDigits && isBlank(body[kDigits]) &&
            parseRegistration(digits.c_str(), p) && isValidRegistrationName(name))
        {
            line.isRegistration = true;
            line.registration = {std::string(name), p};
        }
        else
            damaged.push_back(number);
        lines.push_back(std::move(line));
    }
}

std::string RegistrationLibrary::text() const
{
    std::string out;
    for (const Line& line : lines)
        out += line.text + '\n';
    return out;
}

std::vector<OwnRegistration> RegistrationLibrary::registrations() const
{
    std::vector<OwnRegistration> out;
    for (const Line& line : lines)
        if (line.isRegistration)
            out.push_back(line.registration);
    return out;
}

RegistrationLibrary::Line RegistrationLibrary::lineFor(const OwnRegistration& r, bool crlf)
{
    Line line;
    line.isRegistration = true;
    line.registration = r;
    line.text = registrationText(r.positions) + ' ' + r.name + (crlf ? "\r" : "");
    return line;
}

bool RegistrationLibrary::save(const OwnRegistration& r, bool& replaced)
{
    OwnRegistration clean{trimmedName(r.name), r.positions};
    for (int p : r.positions)
        if (p < 0 || p > 8)
            return false;
    if (!isValidRegistrationName(clean.name))
        return false;
    for (Line& line : lines)
        if (line.isRegistration && line.registration.name == clean.name)
        {
            line = lineFor(clean, crlf);
            replaced = true;
            return true;
        }
    lines.push_back(lineFor(clean, crlf));
    replaced = false;
    return true;
}

bool RegistrationLibrary::remove(const OwnRegistration& r)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].isRegistration && lines[i].registration == r)
        {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
            // The damaged lines after it moved up by one.
            for (size_t& n : damaged)
                if (n > i + 1)
                    --n;
            return true;
        }
    return false;
}

std::string RegistrationLibraryFile::defaultPath()
{
    const std::string base = mfk::platform::userConfigFolder();
    if (base.empty())
        return {};
    using mfk::platform::joinPath;
    return joinPath(joinPath(joinPath(base, "vxm"), "barvox"), "registrations.txt");
}

bool RegistrationLibraryFile::refresh()
{
    if (path.empty())
    {
        canRead = false;
        trouble = "No folder for the user's settings is known (HOME is not set)";
        return false;
    }
    const mfk::platform::FileStamp now = mfk::platform::fileStamp(path);
    if (everRead && now == stamp)
        return false;
    const std::vector<OwnRegistration> before = lib.registrations();
    const std::vector<size_t> damagedBefore = lib.damagedLines();
    std::string bytes, why;
    const auto result = mfk::platform::readFile(path, bytes, why, kSizeLimit);
    everRead = true;
    stamp = now;
    canRead = result != mfk::platform::ReadResult::Unreadable;
    trouble = canRead ? std::string() : why;
    lib.parse(bytes);
    return lib.registrations() != before || lib.damagedLines() != damagedBefore;
}

template <class Change> bool RegistrationLibraryFile::change(Change&& apply)
{
    // What the player wrote into the file since the last read is kept.
    refresh();
    if (!canRead)
        return false;
    RegistrationLibrary changed = lib;
    if (!apply(changed))
        return false;
    if (!write(changed))
        return false;
    lib = std::move(changed);
    stamp = mfk::platform::fileStamp(path);
    trouble.clear();
    return true;
}

bool RegistrationLibraryFile::write(const RegistrationLibrary& changed)
{
    std::string why;
    if (mfk::platform::writeFileAtomically(path, changed.text(), why))
        return true;
    trouble = why;
    return false;
}

bool RegistrationLibraryFile::save(const OwnRegistration& r, bool& replaced)
{
    return change(
        [&](RegistrationLibrary& l)
        {
            if (l.save(r, replaced))
                return true;
            trouble = "A registration's name is one line of text";
            return false;
        });
}

bool RegistrationLibraryFile::remove(const OwnRegistration& r)
{
    return change(
        [&](RegistrationLibrary& l)
        {
            if (l.remove(r))
                return true;
            trouble = "\u201C" + r.name + "\u201D is no longer in the file";
            return false;
        });
}

} // namespace vxm::barvox
