// The files barvox-render reads: a regular file or a pipe (where the system reads one as a file),
// never a directory or a device, and never past a size its caller gives. Read with plain system
// calls, so that no failure throws.
#pragma once

#include "System.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxm::barvox::render
{

class InputFile
{
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // What path names, looked at without opening it (opening a FIFO waits for its writer):
    // false with a message for a missing path, a directory or a device.
    static bool inspect(const std::string& path, sys::FileId& id, std::string& error);

    // Opens the path for reading at most limit bytes; kind names what a longer file cannot be
    // in the message ("a MIDI file").
    bool open(const std::string& path, uint64_t limit, const std::string& kind, std::string& error);

    // Reads up to size bytes into data; got < size only at the end of the file. False with a
    // message on a read error, or when the file goes on past the limit.
    bool read(uint8_t* data, size_t size, size_t& got, std::string& error);
    // Passes over size bytes as read does; got says how many there were.
    bool skip(uint64_t size, uint64_t& got, std::string& error);
    // The bytes left to read, when the file's size is known (a regular file).
    std::optional<uint64_t> remaining() const;

    // The whole file, up to the limit.
    bool readAll(std::vector<uint8_t>& bytes, std::string& error);

private:
    bool fill(std::string& error);
    std::string tooLong() const;

    std::string path;
    std::string kind;
    sys::File fd = sys::kNoFile;
    uint64_t limit = 0;
    std::optional<uint64_t> size; // of a regular file
    uint64_t pulled = 0;          // bytes taken from the file descriptor
    std::vector<uint8_t> buffer;
    size_t begin = 0, end = 0; // the unread part of buffer
    bool atEnd = false;
};

} // namespace vxm::barvox::render
