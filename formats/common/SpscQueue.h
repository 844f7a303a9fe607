// A fixed-size queue between exactly one producing and one consuming thread, without a lock:
// what one thread pushes the other pops in order. A push to a full queue is refused, so that
// the producer keeps the item for a later try instead of losing it.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace mfk::format
{

template <class T, size_t N> class SpscQueue
{
    static_assert(N >= 2 && (N & (N - 1)) == 0, "a power of two");

public:
    // Producer.
    bool push(const T& item) noexcept
    {
        const size_t tail = back.load(std::memory_order_relaxed);
        if (tail - front.load(std::memory_order_acquire) == N)
            return false;
        items[tail & (N - 1)] = item;
        back.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Consumer.
    bool pop(T& item) noexcept
    {
        const size_t head = front.load(std::memory_order_relaxed);
        if (back.load(std::memory_order_acquire) == head)
            return false;
        item = items[head & (N - 1)];
        front.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer: the item pop would give, without taking it.
    bool peek(T& item) const noexcept
    {
        const size_t head = front.load(std::memory_order_relaxed);
        if (back.load(std::memory_order_acquire) == head)
            return false;
        item = items[head & (N - 1)];
        return true;
    }

private:
    std::array<T, N> items{};
    alignas(64) std::atomic<size_t> front{0};
    alignas(64) std::atomic<size_t> back{0};
};

} // namespace mfk::format
