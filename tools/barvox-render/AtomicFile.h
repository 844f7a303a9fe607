// An output file that appears under its name only when complete: written to a temporary file
// beside the file the name leads to (through symbolic links, as a shell's redirection follows
// them) and renamed on commit, with the mode (and owner where allowed) of the file it replaces;
// removed again when the program gives up or is stopped by a signal. A name that leads to a
// pipe or a device is written in place.
#pragma once

#include "MidiSong.h"

#include <string>
#include <vector>

namespace vxm::barvox::render
{

class AtomicFile : public ByteSink
{
public:
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile() override; // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // On SIGINT, SIGTERM, SIGHUP and SIGPIPE (unless ignored), removes the temporary files of
    // every uncommitted AtomicFile, then lets the signal end the program as it would have.
    static void removeTemporariesOnSignals();

    // The file a path leads to through symbolic links, its folder's own path made absolute, so
    // that two names of one file compare equal; the path itself when it cannot be followed.
    static std::string destination(const std::string& path);

    // Creates the (empty) temporary file; false with a message for a directory or when the
    // folder refuses the file. A pipe or a device is only checked for writing here: opening a
    // pipe waits for its reader, who may be waiting for the input to be read first.
    bool create(std::string& error);
    // Opens the pipe or device that create checked (a temporary file is open already).
    bool open(std::string& error);
    const std::string& tempPath() const { return temp; }

    // Writes through a buffer; the first failure is kept for commit to report.
    void write(const uint8_t* data, size_t size) override;
    bool writeAll(const void* data, size_t size, std::string& error);
    // Writes what is buffered and renames the temporary file to the final name. The file of
    // that name gives its mode and owner to the new one; another hard link to it keeps the old
    // bytes.
    bool commit(std::string& error);

private:
    bool flush();
    void keepModeOf(const std::string& replaced);
    void forget();
    std::string failure(const char* what, int error) const;

    std::string path;
    std::string target; // where the path leads
    std::string temp;   // empty when written in place
    bool inPlace = false;
    bool pipe = false;
    bool opened = false; // the pipe or device
    int fd = -1;
    int writeError = 0;
    std::vector<uint8_t> buffer;
    int slot = -1; // in the table the signal handler reads
    bool committed = false;
};

} // namespace vxm::barvox::render
