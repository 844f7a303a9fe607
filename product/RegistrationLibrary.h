// The player's own registrations, kept in a plain text file a player may also edit: one
// registration a line, its nine positions in the organists' grouping and then its name
// ("88 8000 000 My jazz"). Blank lines and lines starting with '#' are the player's notes; any
// other line that is no registration is named as damaged. Every line the library does not change
// is written back exactly as it was read.
#pragma once

#include "product/Registrations.h"

#include "platform/Platform.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vxm::barvox
{

struct OwnRegistration
{
    std::string name; // UTF-8
    DrawbarPositions positions{};
    bool operator==(const OwnRegistration& o) const
    {
        return name == o.name && positions == o.positions;
    }
};

// "88 8000 000" for the positions 8, 8, 8, 0, ...
std::string registrationText(const DrawbarPositions& positions);
// A name is one line of valid UTF-8 without control characters, with something besides spaces.
bool isValidRegistrationName(std::string_view name);
// The name without the spaces and tabs around it.
std::string trimmedName(std::string_view name);

class RegistrationLibrary
{
public:
    // Replaces what the library held by the lines of text.
    void parse(std::string_view text);
    // The lines as read, with the changes made since.
    std::string text() const;

    // In file order.
    std::vector<OwnRegistration> registrations() const;
    // The numbers (from 1) of the lines that are neither a registration nor a note.
    const std::vector<size_t>& damagedLines() const { return damaged; }

    // Replaces the first registration of that name, or adds one at the end; false for an
    // invalid name (nothing changes). replaced tells which it did.
    bool save(const OwnRegistration& r, bool& replaced);
    // Removes the first registration equal to r; false when there is none.
    bool remove(const OwnRegistration& r);

private:
    struct Line
    {
        std::string text; // as read, without its line end
        bool isRegistration = false;
        OwnRegistration registration;
    };
    static Line lineFor(const OwnRegistration& r, bool crlf);

    std::vector<Line> lines;
    std::vector<size_t> damaged;
    bool crlf = false; // the file's lines end in CR LF: new ones do too
};

// The library in its file. Reading happens when the file changed since it was last read;
// each change reads the file first if it changed, then writes it at once (atomically). A file
// that cannot be read is never written.
class RegistrationLibraryFile
{
public:
    // Files larger than this are not read (and so not written).
    static constexpr uint64_t kSizeLimit = 1 << 20;

    explicit RegistrationLibraryFile(std::string path) : path(std::move(path)) {}
    // registrations.txt in the product's folder of the user's settings; empty when the system
    // names no such folder.
    static std::string defaultPath();

    // Reads the file if it changed since the last read; true when the library changed.
    bool refresh();
    // False with problem() saying why: the file cannot be read, the name is invalid, or the
    // write failed (the library and the file then stay as they were).
    bool save(const OwnRegistration& r, bool& replaced);
    bool remove(const OwnRegistration& r);

    const RegistrationLibrary& library() const { return lib; }
    const std::string& getPath() const { return path; }
    // Why the last read or change failed; empty when it did not.
    const std::string& problem() const { return trouble; }
    bool readable() const { return canRead; }

private:
    template <class Change> bool change(Change&& apply);
    bool write(const RegistrationLibrary& changed);

    std::string path;
    RegistrationLibrary lib;
    mfk::platform::FileStamp stamp;
    bool everRead = false;
    bool canRead = true;
    std::string trouble;
};

} // namespace vxm::barvox
