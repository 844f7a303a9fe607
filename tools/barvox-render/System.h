// What barvox-render asks of the operating system beyond the C and C++ libraries: one header, a
// twin for each system (SystemPosix.cpp, SystemWin.cpp), so that the renderer's logic reads the
// same on both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vxm::barvox::render::sys
{

// What a path names, links followed.
enum class FileKind
{
    Regular,
    Fifo,
    Directory,
    Device,
    Socket,
    Other, // a Windows pipe, say: nothing the renderer reads or writes
};

// Which file a path names: the same for every name of one file (links, hard links, spellings).
struct FileId
{
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileId& o) const { return volume == o.volume && index == o.index; }
};

// Looks at what a path names without opening it for reading (which waits for a FIFO's writer);
// false with the system's error code when nothing is there or it cannot be looked at.
bool lookAt(const std::string& path, FileKind& kind, FileId& id, int& code);

// " is a directory, not a file" and the like, for what can be neither read nor written as a file;
// null for a regular file or a FIFO.
inline const char* notAFile(FileKind kind)
{
    switch (kind)
    {
    case FileKind::Directory:
        return ": is a directory, not a file";
    case FileKind::Device:
        return ": is a device, not a file";
    case FileKind::Socket:
        return ": is a socket, not a file";
    case FileKind::Other:
        return ": is not a file";
    default:
        return nullptr;
    }
}

// The system's text for an error code of the calls below.
std::string errorText(int code);

// A file the program opened: its descriptor, or its HANDLE on Windows, whose "none" is -1 too.
using File = std::intptr_t;
constexpr File kNoFile = -1;

// Opens a path for reading; false with the system's error code.
bool openForReading(const std::string& path, File& file, int& code);
// What an open file is, and the size of a regular one.
bool lookAtOpen(File file, FileKind& kind, uint64_t& size, int& code);
// Reads up to size bytes (got is 0 at the end of the file), writes up to size bytes (written is
// more than 0 on success), moves a regular file's position on by size bytes; false with the
// system's error code. An interrupted call is made again.
bool readSome(File file, uint8_t* data, size_t size, size_t& got, int& code);
bool writeSome(File file, const uint8_t* data, size_t size, size_t& written, int& code);
bool skipForward(File file, uint64_t size, int& code);
void closeFile(File file);
// Gives a FIFO a larger buffer, which passes a long file in fewer reads, where the system can.
void widenPipe(File file);

// The bundle an installer put where this system keeps plug-ins, which the renderer takes when the
// build's is gone; empty when the system names no such place.
std::string installedBundle();
// How the help text names that place, and what it says of the output files here.
extern const char* const kInstalledBundleHelp;
extern const char* const kOutputFilesHelp;

// Whether standard error is a terminal, where the progress line is redrawn in place, and what
// takes that line away again.
bool standardErrorIsTerminal();
extern const char* const kClearLine;

} // namespace vxm::barvox::render::sys
