// The buffer of an output file; the rest is the system's (AtomicFilePosix.cpp, AtomicFileWin.cpp).
#include "AtomicFile.h"

namespace vxm::barvox::render
{

namespace
{
constexpr size_t kBufferBytes = size_t{1} << 16;
} // namespace

AtomicFile::AtomicFile(std::string finalPath) : path(std::move(finalPath))
{
    buffer.reserve(kBufferBytes);
}

std::string AtomicFile::failure(const char* what, int error) const
{
    return path + ": " + what + ": " + sys::errorText(error);
}

bool AtomicFile::flush()
{
    size_t done = 0;
    while (writeError == 0 && done < buffer.size())
    {
        size_t n = 0;
        if (sys::writeSome(fd, buffer.data() + done, buffer.size() - done, n, writeError))
            done += n;
    }
    buffer.clear();
    return writeError == 0;
}

void AtomicFile::write(const uint8_t* data, size_t size)
{
    if (writeError != 0 || fd == sys::kNoFile)
        return;
    if (buffer.size() + size > kBufferBytes)
        flush();
    if (size >= kBufferBytes)
    {
        buffer.assign(data, data + size);
        flush();
        return;
    }
    buffer.insert(buffer.end(), data, data + size);
}

bool AtomicFile::writeAll(const void* data, size_t size, std::string& error)
{
    write(static_cast<const uint8_t*>(data), size);
    if (!flush())
    {
        error = failure("cannot write", writeError);
        return false;
    }
    return true;
}

bool AtomicFile::commit(std::string& error)
{
    flush();
    const int closeError = closeForCommit();
    fd = sys::kNoFile;
    if (writeError == 0)
        writeError = closeError;
    if (writeError == 0 && !temp.empty())
        writeError = moveIntoPlace();
    if (writeError != 0)
    {
        error = failure("cannot write", writeError);
        return false;
    }
    committed = true;
    forget();
    return true;
}

} // namespace vxm::barvox::render
