#include "framework/core/SettingStore.h"

namespace mfk
{

SettingStore::SettingStore() noexcept : rows{}, rowCount(0), pending(0)
{
    for (auto& v : values)
        v.store(0, std::memory_order_relaxed);
}

bool SettingStore::add(const SettingDef& row) noexcept
{
    if (rowCount >= kMaxSettings || !isSettingValid(row) || indexOf(row.id) >= 0)
        return false;
    rows[rowCount] = row;
    values[rowCount].store(row.defaultValue, std::memory_order_relaxed);
    ++rowCount;
    return true;
}

int SettingStore::indexOf(uint32_t id) const noexcept
{
    for (size_t k = 0; k < rowCount; ++k)
        if (rows[k].id == id)
            return static_cast<int>(k);
    return -1;
}

const SettingDef* SettingStore::find(uint32_t id) const noexcept
{
    const int k = indexOf(id);
    return k < 0 ? nullptr : &rows[k];
}

void SettingStore::store(size_t k, int32_t plain) noexcept
{
    values[k].store(clampSetting(rows[k], plain), std::memory_order_relaxed);
}

bool SettingStore::storeById(uint32_t id, int32_t plain) noexcept
{
    const int k = indexOf(id);
    if (k < 0)
        return false;
    store(static_cast<size_t>(k), plain);
    return true;
}

void SettingStore::post(size_t k, int32_t plain) noexcept
{
    store(k, plain);
    pending.fetch_or(uint32_t{1} << k, std::memory_order_release);
}

void SettingStore::postAll() noexcept
{
    if (rowCount > 0)
        pending.fetch_or(static_cast<uint32_t>((uint64_t{1} << rowCount) - 1),
                         std::memory_order_release);
}

bool SettingStore::accepts(const StateEntry& entry) const noexcept
{
    return indexOf(entry.id) >= 0 && entry.value >= 0.0 && entry.value <= 1.0;
}

size_t SettingStore::writeEntries(StateEntry* out, size_t capacity) const noexcept
{
    size_t n = 0;
    for (size_t k = 0; k < rowCount && n < capacity; ++k)
    {
        const int32_t plain = value(k);
        if (plain != rows[k].defaultValue)
            out[n++] = {rows[k].id, settingNormalized(rows[k], plain)};
    }
    return n;
}

void SettingStore::restore(const StateEntry* entries, size_t count) noexcept
{
    int32_t restored[kMaxSettings];
    for (size_t k = 0; k < rowCount; ++k)
        restored[k] = rows[k].defaultValue;
    for (size_t e = 0; e < count; ++e)
    {
        if (!accepts(entries[e]))
            continue;
        const auto k = static_cast<size_t>(indexOf(entries[e].id));
        restored[k] = settingPlain(rows[k], entries[e].value);
    }
    for (size_t k = 0; k < rowCount; ++k)
        store(k, restored[k]);
}

} // namespace mfk
