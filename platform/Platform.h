// The operating-system calls the framework needs, behind one small interface so the same
// sources build for Linux and Windows.
#pragma once

#include <cstdint>
#include <string>

namespace mfk::platform
{

// Full path of the module (shared library) that holds this code, UTF-8; empty when unknown.
// handle is the module handle the entry point stored (may be null on Linux).
std::string moduleFilePath(void* handle);

// True when the file system reports the path (file or folder).
bool pathExists(const std::string& path);

// True for the characters that separate path components here.
bool isPathSeparator(char c);

// Gives up the rest of this thread's time slice.
void yieldThread();

// Files a user keeps. Paths are UTF-8; a failure gives a short reason (the system's words).

// The folder per-user settings go into: $XDG_CONFIG_HOME (~/.config when it is unset or not
// absolute) on Linux, %APPDATA% on Windows; empty when none is known.
std::string userConfigFolder();
// folder and name with the separator of this system between them.
std::string joinPath(const std::string& folder, const std::string& name);

// What tells two versions of a file apart without reading it.
struct FileStamp
{
    bool exists = false;
    uint64_t size = 0;
    int64_t modified = 0; // in the system's own units
    bool operator==(const FileStamp& o) const
    {
        return exists == o.exists && size == o.size && modified == o.modified;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};
FileStamp fileStamp(const std::string& path);

enum class ReadResult
{
    Missing, // no file of that name
    Read,
    Unreadable, // there, but not a file that can be read, or larger than the limit
};
ReadResult readFile(const std::string& path, std::string& bytes, std::string& why, uint64_t limit);

// A temporary file in path's folder (made with its parents when missing), written, flushed to
// the disk and renamed over path: path holds either the old bytes or the new ones, never a
// part. False with the reason; path is then as it was.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& why);

} // namespace mfk::platform
