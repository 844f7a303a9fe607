// The processor's stored state: "MFKS", a version, then (id, normalized value) entries. The
// processor writes and reads it; the controller reads it with the same reader.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <cstddef>
#include <cstdint>

namespace mfk
{

constexpr uint32_t kStateCode = 0x4D464B53; // bytes "SKFM", little-endian
constexpr uint32_t kStateVersion = 1;
// Entries of a stored state that are applied; the processor and the controller both stop here,
// so editor and engine show the same registration however long a foreign state is.
constexpr size_t kStateApplyLimit = 128;

struct StateEntry
{
    uint32_t id;
    double value;
};

struct StateReadResult
{
    uint32_t version = 0;
    size_t count = 0; // entries stored into the caller's array
    bool valid = false;
};

// kResultFalse for a null stream, null entries with a non-zero count, or any short write.
Steinberg::tresult writeState(Steinberg::IBStream* stream, uint32_t version,
                              const StateEntry* entries, size_t count);

// Reads the whole stream's entries; those beyond capacity are read and dropped. Any short read
// makes the whole result invalid, so a damaged state is never applied in part.
StateReadResult readState(Steinberg::IBStream* stream, StateEntry* out, size_t capacity);

} // namespace mfk
