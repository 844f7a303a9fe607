// The drawbar crossfade under the default morph settings, as plain integer arithmetic with no
// tables and no caching: given the same parameter changes and wheel values as the processor, it
// tells the drawbar controllers that must come out. Shared by the tests and the fuzz targets.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace mfk::test
{

class CrossfadeModel
{
public:
    // A drawbar controller on MIDI channel 1.
    struct Sent
    {
        int32_t offset;
        int controller;
        int value;

        bool operator==(const Sent& o) const
        {
            return offset == o.offset && controller == o.controller && value == o.value;
        }
    };
    // A parameter change at a plain value.
    struct Change
    {
        int32_t offset;
        uint32_t id;
        int plain;
    };
    struct Wheel
    {
        int32_t offset;
        int value; // 0..127
    };

    static constexpr uint32_t kDrawbarA = 100; // + drawbar
    static constexpr uint32_t kDrawbarB = 110; // + drawbar
    static constexpr uint32_t kFirstCc = 120;
    static constexpr uint32_t kRangeStart = 121; // + range

    // Ids the model does not know change nothing.
    void change(uint32_t id, int plain)
    {
        if (id >= kDrawbarA && id < kDrawbarA + 9)
            a[id - kDrawbarA] = plain;
        else if (id >= kDrawbarB && id < kDrawbarB + 9)
            b[id - kDrawbarB] = plain;
        else if (id == kFirstCc)
        {
            firstCc = plain;
            forget();
        }
        else if (id >= kRangeStart && id < kRangeStart + 8)
        {
            rawStarts[id - kRangeStart] = plain;
            forget();
        }
    }

    // After a setting change or an activation the next wheel message sends every drawbar.
    void forget() { lastSent.fill(-1); }

    void wheel(int32_t offset, int value, std::vector<Sent>& out)
    {
        for (int i = 0; i < 9; ++i)
        {
            const int cc = firstCc + i;
            if (cc >= 120 || cc == 1) // a channel mode message or beyond MIDI, or the wheel
                continue;
            const int p = ((value * b[i] + (127 - value) * a[i]) * 2 + 127) / 254;
            if (p == lastSent[i])
                continue;
            out.push_back({offset, cc, valueOf(p)});
            lastSent[i] = p;
        }
    }

    // One block: each wheel message after every change due at or before its offset, the changes
    // after the last wheel message at the end. Equal offsets keep the order given.
    std::vector<Sent> block(std::vector<Change> changes, std::vector<Wheel> wheels)
    {
        const auto earlier = [](const auto& x, const auto& y) { return x.offset < y.offset; };
        std::stable_sort(changes.begin(), changes.end(), earlier);
        std::stable_sort(wheels.begin(), wheels.end(), earlier);
        std::vector<Sent> out;
        size_t c = 0;
        for (const Wheel& w : wheels)
        {
            for (; c < changes.size() && changes[c].offset <= w.offset; ++c)
                change(changes[c].id, changes[c].plain);
            wheel(w.offset, w.value, out);
        }
        for (; c < changes.size(); ++c)
            change(changes[c].id, changes[c].plain);
        return out;
    }

private:
    // The middle of the position's range of controller values.
    int valueOf(int p) const
    {
        if (p <= 0)
            return 0;
        if (p >= 8)
            return 127;
        std::array<int, 8> s{};
        s[0] = std::clamp(rawStarts[0], 1, 120);
        for (int j = 1; j <= 6; ++j)
            s[j] = rawStarts[j] >= s[j - 1] + 1 ? std::min(rawStarts[j], 120 + j) : s[j - 1] + 1;
        s[7] = rawStarts[7] < s[6] + 1 ? s[6] + 1 : std::min(rawStarts[7], 127);
        return (s[p - 1] + s[p] - 1) / 2;
    }

    // A fresh instance's registrations: manual A 888 000 000, manual B 888 888 888.
    std::array<int, 9> a = {8, 8, 8, 0, 0, 0, 0, 0, 0};
    std::array<int, 9> b = {8, 8, 8, 8, 8, 8, 8, 8, 8};
    int firstCc = 22;
    std::array<int, 8> rawStarts = {1, 16, 32, 48, 64, 80, 96, 112};
    std::array<int, 9> lastSent = {-1, -1, -1, -1, -1, -1, -1, -1, -1}; // -1: nothing yet
};

} // namespace mfk::test
