// Bounded reading of regular files and pipes.
#include "InputFile.h"

#include <algorithm>
#include <cstring>

namespace vxm::barvox::render
{

namespace
{

constexpr size_t kBufferBytes = size_t{1} << 20;

bool refuseType(const std::string& path, sys::FileKind kind, std::string& error)
{
    const char* what = sys::notAFile(kind);
    if (what)
        error = path + what;
    return what != nullptr;
}

} // namespace

InputFile::~InputFile()
{
    if (fd != sys::kNoFile)
        sys::closeFile(fd);
}

bool InputFile::inspect(const std::string& path, sys::FileId& id, std::string& error)
{
    sys::FileKind type{};
    int code = 0;
    if (!sys::lookAt(path, type, id, code))
    {
        error = path + ": cannot open: " + sys::errorText(code);
        return false;
    }
    return !refuseType(path, type, error);
}

bool InputFile::open(const std::string& path_, uint64_t limit_, const std::string& kind_,
                     std::string& error)
{
    path = path_;
    kind = kind_;
    limit = limit_;
    int code = 0;
    if (!sys::openForReading(path, fd, code))
    {
        error = path + ": cannot open: " + sys::errorText(code);
        return false;
    }
    // Looked at again: the path may name something else by now.
    sys::FileKind type{};
    uint64_t bytes = 0;
    if (!sys::lookAtOpen(fd, type, bytes, code))
    {
        error = path + ": cannot read: " + sys::errorText(code);
        return false;
    }
    if (refuseType(path, type, error))
        return false;
    if (type == sys::FileKind::Regular)
    {
        size = bytes;
        if (*size > limit)
        {
            error = tooLong();
            return false;
        }
    }
    else if (type == sys::FileKind::Fifo)
        sys::widenPipe(fd);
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
    size_t n = 0;
    int code = 0;
    if (!sys::readSome(fd, buffer.data(), want, n, code))
    {
        error = path + ": cannot read: " + sys::errorText(code);
        return false;
    }
    pulled += n;
    if (pulled > limit)
    {
        error = tooLong();
        return false;
    }
    end = n;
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
        int code = 0;
        if (!sys::skipForward(fd, n, code))
        {
            error = path + ": cannot read: " + sys::errorText(code);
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
