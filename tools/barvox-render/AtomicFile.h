// An output file that appears under its name only when complete: written to a temporary file
// beside the file the name leads to and renamed on commit; removed again when the program gives
// up or is stopped by a signal (Ctrl+C and the console's other events on Windows). The buffering
// is the same everywhere (AtomicFile.cpp). On POSIX systems (AtomicFilePosix.cpp) the name is
// followed through symbolic links, as a shell's redirection follows them, the new file takes the
// mode (and owner where allowed) of the one it replaces, and a pipe or a device is written in
// place. On Windows (AtomicFileWin.cpp) the name itself is replaced, a read-only file is not,
// and only files are written.
#pragma once

#include "MidiSong.h"
#include "System.h"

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

    // On SIGINT, SIGTERM, SIGHUP and SIGPIPE (unless ignored), or on Windows a console's Ctrl+C,
    // Ctrl+Break or close, removes the temporary files of every uncommitted AtomicFile, then
    // ends the program as the signal or event would have.
    static void removeTemporariesOnSignals();

    // The file a path leads to through symbolic links, its folder's own path made absolute, so
    // that two names of one file compare equal (on Windows in capitals, as its file systems
    // compare names); the path itself when it cannot be followed.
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
    // that name gives its mode and owner to the new one (POSIX); another hard link to it keeps
    // the old bytes.
    bool commit(std::string& error);

private:
    bool flush();
    // The system's steps of commit: the file closed (on POSIX systems after taking the replaced
    // file's mode), then the temporary file renamed to the final name; each 0 or the system's
    // error code.
    int closeForCommit();
    int moveIntoPlace();
    void forget();
    std::string failure(const char* what, int error) const;

    std::string path;
    std::string target; // where the path leads
    std::string temp;   // empty when written in place
    bool inPlace = false;
    bool pipe = false;
    bool opened = false; // the pipe or device
    sys::File fd = sys::kNoFile;
    int writeError = 0; // the system's code
    std::vector<uint8_t> buffer;
    int slot = -1; // in the table the signal handler reads
    bool committed = false;
};

} // namespace vxm::barvox::render
