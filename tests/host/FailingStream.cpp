#include "host/FailingStream.h"

#include <algorithm>
#include <cstring>

namespace mfk::host
{

using namespace Steinberg;

IMPLEMENT_FUNKNOWN_METHODS(FailingStream, IBStream, IBStream::iid)

FailingStream::FailingStream(int64 limitBytes, Mode mode) : FailingStream({}, limitBytes, mode) {}

FailingStream::FailingStream(std::vector<char> content, int64 limitBytes, Mode mode)
    : content(std::move(content)), limit(limitBytes), mode(mode){FUNKNOWN_CTOR}

      int32 FailingStream::allowance(int32 numBytes) const
{
    const int64 left = std::max<int64>(limit - moved, 0);
    if (numBytes <= left)
        return numBytes;
    if (mode == Mode::Fail || left == 0)
        return -1;
    return static_cast<int32>(left);
}

tresult PLUGIN_API FailingStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead)
        *numBytesRead = 0;
    if (!buffer || numBytes < 0)
        return kInvalidArgument;
    int32 n = allowance(numBytes);
    if (n < 0)
        return kResultFalse;
    const int64 available = std::max<int64>(static_cast<int64>(content.size()) - position, 0);
    n = static_cast<int32>(std::min<int64>(n, available));
    if (n > 0)
        std::memcpy(buffer, content.data() + position, static_cast<size_t>(n));
    position += n;
    moved += n;
    if (numBytesRead)
        *numBytesRead = n;
    return kResultOk;
}

tresult PLUGIN_API FailingStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten)
        *numBytesWritten = 0;
    if (!buffer || numBytes < 0)
        return kInvalidArgument;
    const int32 n = allowance(numBytes);
    if (n < 0)
        return kResultFalse;
    if (static_cast<int64>(content.size()) < position + n)
        content.resize(static_cast<size_t>(position + n));
    std::memcpy(content.data() + position, buffer, static_cast<size_t>(n));
    position += n;
    moved += n;
    if (numBytesWritten)
        *numBytesWritten = n;
    return kResultOk;
}

tresult PLUGIN_API FailingStream::seek(int64 pos, int32 seekMode, int64* result)
{
    int64 base = 0;
    if (seekMode == kIBSeekCur)
        base = position;
    else if (seekMode == kIBSeekEnd)
        base = static_cast<int64>(content.size());
    else if (seekMode != kIBSeekSet)
        return kInvalidArgument;
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API FailingStream::tell(int64* pos)
{
    if (!pos)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}

} // namespace mfk::host
