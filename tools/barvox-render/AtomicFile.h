// An output file that appears under its name only when complete: written to a temporary file
// beside it and renamed on commit; removed again when the program gives up.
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

    // Creates the (empty) temporary file; false with a message when the folder refuses it.
    bool create(std::string& error);
    const std::string& tempPath() const { return temp; }
    bool writeAll(const void* data, size_t size, std::string& error);
    // Renames the temporary file to the final name.
    bool commit(std::string& error);

private:
    std::string path;
    std::string temp;
    bool committed = false;
};

} // namespace vxm::barvox::render
