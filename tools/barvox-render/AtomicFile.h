// An output file that appears under its name only when complete: written to a temporary file
// beside it and renamed on commit; removed again when the program gives up or is stopped by a
// signal.
#pragma once

#include <string>

namespace vxm::barvox::render
{

class AtomicFile
{
public:
    explicit AtomicFile(std::string finalPath);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // On SIGINT, SIGTERM and SIGHUP (unless ignored), removes the temporary files of every
    // uncommitted AtomicFile, then lets the signal end the program as it would have.
    static void removeTemporariesOnSignals();

    // Creates the (empty) temporary file; false with a message when the folder refuses it.
    bool create(std::string& error);
    const std::string& tempPath() const { return temp; }
    bool writeAll(const void* data, size_t size, std::string& error);
    // Renames the temporary file to the final name.
    bool commit(std::string& error);

private:
    void forget();

    std::string path;
    std::string temp;
    int slot = -1; // in the table the signal handler reads
    bool committed = false;
};

} // namespace vxm::barvox::render
