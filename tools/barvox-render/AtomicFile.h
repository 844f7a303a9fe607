// An output file that appears under its name only when complete: written to a temporary file
// beside it and renamed on commit; removed again when the program gives up or is stopped by a
// signal.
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

    // On SIGINT, SIGTERM and SIGHUP (unless ignored), removes the temporary files of every
    // uncommitted AtomicFile, then lets the signal end the program as it would have.
    static void removeTemporariesOnSignals();

    // Creates the (empty) temporary file; false with a message when the folder refuses it.
    bool create(std::string& error);
    const std::string& tempPath() const { return temp; }

    // Writes through a buffer; the first failure is kept for commit to report.
    void write(const uint8_t* data, size_t size) override;
    bool writeAll(const void* data, size_t size, std::string& error);
    // Writes what is buffered and renames the temporary file to the final name.
    bool commit(std::string& error);

private:
    bool flush();
    void forget();
    std::string failure(const char* what, int error) const;

    std::string path;
    std::string target; // renamed to on commit
    std::string temp;
    int fd = -1;
    int writeError = 0;
    std::vector<uint8_t> buffer;
    int slot = -1; // in the table the signal handler reads
    bool committed = false;
};

} // namespace vxm::barvox::render
