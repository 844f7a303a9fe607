#include "framework/core/ProcessorState.h"

#include <cstring>

namespace mfk
{
namespace
{

using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// Stored formats are little-endian; the byte order is spelled out so big-endian hosts agree.
void putU32(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getU32(const uint8_t* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return v;
}
void putF64(uint8_t* out, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}
double getF64(const uint8_t* in)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

bool writeAll(Steinberg::IBStream* stream, uint8_t* bytes, int32 size)
{
    int32 written = 0;
    return stream->write(bytes, size, &written) == kResultOk && written == size;
}

bool readAll(Steinberg::IBStream* stream, uint8_t* bytes, int32 size)
{
    int32 got = 0;
    return stream->read(bytes, size, &got) == kResultOk && got == size;
}

} // namespace

Steinberg::tresult writeState(Steinberg::IBStream* stream, uint32_t version,
                              const StateEntry* entries, size_t count)
{
    if (!stream || (!entries && count != 0) || count > UINT32_MAX)
        return kResultFalse;
    uint8_t header[12];
    putU32(header, kStateCode);
    putU32(header + 4, version);
    putU32(header + 8, static_cast<uint32_t>(count));
    if (!writeAll(stream, header, 12))
        return kResultFalse;
    for (size_t k = 0; k < count; ++k)
    {
        uint8_t id[4];
        uint8_t value[8];
        putU32(id, entries[k].id);
        putF64(value, entries[k].value);
        if (!writeAll(stream, id, 4) || !writeAll(stream, value, 8))
            return kResultFalse;
    }
    return kResultOk;
}

StateReadResult readState(Steinberg::IBStream* stream, StateEntry* out, size_t capacity)
{
    StateReadResult result;
    if (!stream || (!out && capacity != 0))
        return result;
    uint8_t header[12];
    if (!readAll(stream, header, 12) || getU32(header) != kStateCode)
        return result;
    const uint32_t version = getU32(header + 4);
    const uint32_t n = getU32(header + 8);
    size_t stored = 0;
    for (uint32_t k = 0; k < n; ++k)
    {
        uint8_t id[4];
        uint8_t value[8];
        if (!readAll(stream, id, 4) || !readAll(stream, value, 8))
            return StateReadResult{};
        if (stored < capacity)
            out[stored++] = {getU32(id), getF64(value)};
    }
    result.version = version;
    result.count = stored;
    result.valid = true;
    return result;
}

} // namespace mfk
