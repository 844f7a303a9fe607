// The values of the settings outside the host's parameters, as the processor holds them (written
// by the message thread, read by the audio thread, one pending bit each for the next block) and
// as the controller keeps its copy; and the rule by which both sides read them from a state.
#pragma once

#include "framework/core/ProcessorState.h"
#include "framework/core/SettingDef.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace mfk
{

class SettingStore
{
public:
    static constexpr size_t kMaxSettings = mfk::kMaxSettings;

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

// The one rule by which both sides apply a stored state: each entry that applyParam takes as
// one of that side's parameters applies, and so does one that names a setting; when anything
// applied, every setting comes from the state (or its default), else nothing changes. Returns
// whether anything applied.
template <class ApplyParam>
bool applyStateEntries(const StateEntry* entries, size_t count, SettingStore& settings,
                       ApplyParam&& applyParam)
{
    bool applied = false;
    for (size_t e = 0; e < count; ++e)
        if (applyParam(entries[e]) || settings.accepts(entries[e]))
            applied = true;
    if (applied)
        settings.restore(entries, count);
    return applied;
}

} // namespace mfk
