// Input parameter values that the UI thread hands to the audio thread outside the host's
// parameter changes: the value itself goes into the processor's value store, and one pending
// bit per input parameter tells the next block to deliver it.
#pragma once

#include "framework/processor/EventQueues.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfk
{

class ParamHandOver
{
public:
    static_assert(EventQueues::kMaxInputParams <= 64, "one pending bit per input parameter");

    // UI thread; index below kMaxInputParams.
    void post(size_t index) noexcept
    {
        pending.fetch_or(uint64_t{1} << index, std::memory_order_release);
    }
    // Audio thread: the pending bits, cleared. Never waits.
    uint64_t take() noexcept
    {
        if (pending.load(std::memory_order_relaxed) == 0)
            return 0;
        return pending.exchange(0, std::memory_order_acquire);
    }

private:
    std::atomic<uint64_t> pending{0};
};

} // namespace mfk
