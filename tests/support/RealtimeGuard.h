// Counts heap operations and lock calls made by the current thread while a RealtimeScope is
// alive. The test binaries replace the allocation functions and the pthread lock entry points,
// so whatever runs inside the scope is observed, whichever library it lives in.
#pragma once

#include <cstddef>

namespace mfk::test
{

struct RealtimeCounts
{
    size_t allocations = 0; // operator new / malloc family
    size_t deallocations = 0;
    size_t locks = 0; // mutex and rwlock acquisitions

    bool clean() const { return allocations == 0 && deallocations == 0 && locks == 0; }
};

class RealtimeScope
{
public:
    RealtimeScope();
    ~RealtimeScope();
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;

    RealtimeCounts counts() const;

private:
    RealtimeCounts start;
};

// True when the malloc family is observed too (not under AddressSanitizer, which owns it).
bool observesMalloc();

} // namespace mfk::test
