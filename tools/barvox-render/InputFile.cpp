// Bounded reading of regular files and pipes.
#include "InputFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vxm::barvox::render
{

namespace
{

constexpr size_t kBufferBytes = size_t{1} << 20;
// A pipe of this size passes a long file in fewer, larger reads.
constexpr int kPipeBytes = 1 << 20;

bool refuseType(const std::string& path, const struct stat& st, std::string& error)
{
    if (S_ISDIR(st.st_mode))
        error = path + ": is a directory, not a file";
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        error = path + ": is a device, not a file";
    else if (S_ISSOCK(st.st_mode))
        error = path + ": is a socket, not a file";
    else
        return false;
    return true;
}

} // namespace

InputFile::~InputFile()
{
    if (fd >= 0)
        ::close(fd);
}

bool InputFile::inspect(const std::string& path, struct stat& st, std::string& error)
{
    if (::stat(path.c_str(), &st) != 0)
    {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    return !refuseType(path, st, error);
}

bool InputFile::open(const std::string& path_, uint64_t limit_, const std::string& kind_,
                     std::string& error)
{
    path = path_;
    kind = kind_;
    limit = limit_;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    // Looked at again: the path may name something else by now.
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0)
    {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    if (refuseType(path, st, error))
        return false;
    if (S_ISREG(st.st_mode))
    {
        size = static_cast<uint64_t>(st.st_size);
        if (*size > limit)
        {
            error = tooLong();
            return false;
        }
    }
#ifdef F_SETPIPE_SZ
    else if (S_ISFIFO(st.st_mode))
        ::fcntl(fd, F_SETPIPE_SZ, kPipeBytes); // only faster when it works
#endif
    // A small file needs no more than itself and the one byte that tells its end.
    buffer.resize(size ? static_cast<size_t>(std::min<uint64_t>(*size + 1, kBufferBytes))
                       : kBufferBytes);
    return true;
}

std::string InputFile::tooLong() const
{
    return path + ": larger than " + kind + " can be (more than " + std::to_string(limit) +
           " bytes)";
}

bool InputFile::fill(std::string& error)
{
    begin = end = 0;
    if (atEnd)
        return true;
    // One byte past the limit is asked for, to tell a file of exactly the limit from a longer one.
    const uint64_t left = limit - std::min(pulled, limit);
    const size_t want = left >= buffer.size() ? buffer.size() : static_cast<size_t>(left) + 1;
    ssize_t n = 0;
    do
        n = ::read(fd, buffer.data(), want);
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    pulled += static_cast<uint64_t>(n);
    if (pulled > limit)
    {
        error = tooLong();
        return false;
    }
    end = static_cast<size_t>(n);
    atEnd = n == 0;
    return true;
}

bool InputFile::read(uint8_t* data, size_t size, size_t& got, std::string& error)
{
    got = 0;
    while (got < size)
    {
        if (begin == end)
        {
            if (!fill(error))
                return false;
            if (atEnd)
                break;
        }
        const size_t n = std::min(size - got, end - begin);
        std::memcpy(data + got, buffer.data() + begin, n);
        begin += n;
        got += n;
    }
    return true;
}

bool InputFile::skip(uint64_t size_, uint64_t& got, std::string& error)
{
    got = std::min<uint64_t>(size_, end - begin);
    begin += static_cast<size_t>(got);
    if (got == size_)
        return true;
    if (size)
    {
        // A regular file is passed over without reading; its size is known.
        const uint64_t n = std::min(size_ - got, *size - pulled);
        if (::lseek(fd, static_cast<off_t>(n), SEEK_CUR) < 0)
        {
            error = path + ": cannot read: " + std::strerror(errno);
            return false;
        }
        pulled += n;
        got += n;
        return true;
    }
    while (got < size_)
    {
        if (!fill(error))
            return false;
        if (atEnd)
            break;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size_ - got, end));
        begin = n;
        got += n;
    }
    return true;
}

std::optional<uint64_t> InputFile::remaining() const
{
    if (!size)
        return std::nullopt;
    return *size - std::min(*size, pulled) + (end - begin);
}

bool InputFile::readAll(std::vector<uint8_t>& bytes, std::string& error)
{
    bytes.clear();
    if (size)
        bytes.reserve(static_cast<size_t>(*size));
    while (true)
    {
        if (begin == end)
        {
            if (!fill(error))
                return false;
            if (atEnd)
                return true;
        }
        bytes.insert(bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(begin),
                     buffer.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
}

} // namespace vxm::barvox::render
