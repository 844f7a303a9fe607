// The values of the settings outside the host's parameters, as the processor holds them (written
// by the message thread, read by the audio thread, one pending bit each for the next block) and
// as the controller keeps its copy; and the rule by which both sides read them from a state.
#pragma once

#include "framework/core/SettingDef.h"
#include "framework/processor/ProcessorState.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfk
{

class SettingStore
{
public:
    static constexpr size_t kMaxSettings = 32; // one pending bit each

    SettingStore() noexcept;

    // At construction: false for an invalid row, a duplicate id or a full store.
    bool add(const SettingDef& row) noexcept;

    size_t count() const noexcept { return rowCount; }
    const SettingDef& row(size_t k) const noexcept { return rows[k]; }
    // Index of a setting id, or -1.
    int indexOf(uint32_t id) const noexcept;
    const SettingDef* find(uint32_t id) const noexcept;
    // Any thread.
    int32_t value(size_t k) const noexcept { return values[k].load(std::memory_order_relaxed); }

    // Held to the setting's range. store() alone is for values that need no delivery (the
    // controller's copy, or a value the audio thread took itself); post() marks it pending.
    void store(size_t k, int32_t plain) noexcept;
    // store() by id; false for an id the store does not hold.
    bool storeById(uint32_t id, int32_t plain) noexcept;
    void post(size_t k, int32_t plain) noexcept;
    void postAll() noexcept;
    // Audio thread: the pending bits, cleared. Never waits.
    uint32_t take() noexcept
    {
        if (pending.load(std::memory_order_relaxed) == 0)
            return 0;
        return pending.exchange(0, std::memory_order_acquire);
    }

    // True when a state entry names a setting with a value in [0, 1].
    bool accepts(const StateEntry& entry) const noexcept;
    // Writes an entry for every setting away from its default, in row order; returns how many.
    size_t writeEntries(StateEntry* out, size_t capacity) const noexcept;
    // After a state that applied: every setting from its last accepted entry, else its default,
    // since a state only carries the settings that differ from theirs.
    void restore(const StateEntry* entries, size_t count) noexcept;

private:
    SettingDef rows[kMaxSettings];
    size_t rowCount;
    std::atomic<int32_t> values[kMaxSettings];
    std::atomic<uint32_t> pending;
};

} // namespace mfk
