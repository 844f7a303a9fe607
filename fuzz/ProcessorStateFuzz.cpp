// The processor's setState with any bytes, over a stream that may fail half-way, the settings
// outside the host parameters included.
#include "FuzzSupport.h"
#include "product/BarvoxProcessor.h"
#include "product/BarvoxSettings.h"

#include <algorithm>
#include <utility>

using namespace Steinberg;
using mfk::fuzz::Bytes;
namespace host = mfk::host;

namespace
{

uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The stored format read independently: whether the bytes the stream lets through hold a whole
// state, and if so, the (id, value) pairs of its first 128 entries.
bool modelRead(const std::vector<uint8_t>& content, uint8_t mode, uint16_t limit,
               std::vector<std::pair<uint32_t, double>>& entries)
{
    const size_t readable =
        mode % 3 == 0 ? content.size() : std::min<size_t>(content.size(), limit);
    if (readable < 12 || le32(content.data()) != 0x4D464B53)
        return false;
    const uint64_t n = le32(content.data() + 8);
    if (readable < 12 + 12 * n)
        return false;
    for (uint64_t k = 0; k < n && k < 128; ++k)
    {
        double value;
        std::memcpy(&value, content.data() + 16 + 12 * k, 8);
        entries.emplace_back(le32(content.data() + 12 + 12 * k), value);
    }
    return true;
}

host::ProcessBlock& block()
{
    static host::ProcessBlock b(64);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    const uint8_t mode = in.u8();
    const uint16_t limit = in.u16();
    const std::vector<uint8_t> content = in.rest();

    Vst::HostApplication hostApp;
    IPtr<vxm::barvox::BarvoxProcessor> processor = owned(new vxm::barvox::BarvoxProcessor);
    FUZZ_CHECK(processor->initialize(&hostApp) == kResultOk);

    bool ok = false;
    const std::vector<uint8_t> before = mfk::fuzz::savedState(*processor, ok);
    FUZZ_CHECK(ok);

    IPtr<host::FailingStream> stream = owned(mfk::fuzz::newStream(content, mode, limit));
    const tresult r = processor->setState(stream);
    FUZZ_CHECK(r == kResultOk || r == kResultFalse);

    const std::vector<uint8_t> after = mfk::fuzz::savedState(*processor, ok);
    FUZZ_CHECK(ok);
    // Same parameters in the same order; only the values may differ. Settings may follow.
    FUZZ_CHECK(after.size() >= before.size());
    if (r != kResultOk)
        FUZZ_CHECK(after == before); // a refused state is never applied in part
    for (size_t at = 12; at + 12 <= after.size(); at += 12)
    {
        if (at < before.size())
            FUZZ_CHECK(std::memcmp(&after[at], &before[at], 4) == 0);
        double value;
        std::memcpy(&value, &after[at + 4], 8);
        FUZZ_CHECK(value >= 0.0 && value <= 1.0);
    }

    // The result and the values a reader of the format expects.
    std::vector<std::pair<uint32_t, double>> entries;
    const bool valid = modelRead(content, mode, limit, entries);
    FUZZ_CHECK((r == kResultOk) == valid);
    std::vector<uint8_t> expected = before;
    bool applied = false;
    for (const auto& [id, value] : entries)
        for (size_t at = 12; at + 12 <= before.size(); at += 12)
            if (le32(&expected[at]) == id && value >= 0.0 && value <= 1.0)
            {
                std::memcpy(&expected[at + 4], &value, 8);
                applied = true;
            }
    // Settings: after a state that applied anything, each from its last valid entry, else its
    // default; written after the parameters when away from the default.
    std::vector<std::pair<uint32_t, double>> settings;
    for (const mfk::SettingDef& s : vxm::barvox::kSettings)
    {
        int32_t plain = s.defaultValue;
        for (const auto& [id, value] : entries)
            if (id == s.id && value >= 0.0 && value <= 1.0)
            {
                plain = s.minValue + static_cast<int32_t>(value * (s.maxValue - s.minValue) + 0.5);
                applied = true;
            }
        if (plain != s.defaultValue)
            settings.emplace_back(s.id, double(plain - s.minValue) / (s.maxValue - s.minValue));
    }
    if (applied)
    {
        for (const auto& [id, value] : settings)
        {
            uint8_t entry[12];
            for (int i = 0; i < 4; ++i)
                entry[i] = static_cast<uint8_t>(id >> (8 * i));
            std::memcpy(entry + 4, &value, 8);
            expected.insert(expected.end(), entry, entry + 12);
        }
        expected[8] = static_cast<uint8_t>((expected.size() - 12) / 12);
    }
    FUZZ_CHECK(after == expected);

    // Written, read back and written again: the same bytes.
    IPtr<host::FailingStream> again = owned(mfk::fuzz::newStream(after, 0, 0));
    FUZZ_CHECK(processor->setState(again) == kResultOk);
    FUZZ_CHECK(mfk::fuzz::savedState(*processor, ok) == after);

    // The values reach the engine at the next block; it must take any of them.
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.0};
    FUZZ_CHECK(processor->setupProcessing(setup) == kResultOk);
    FUZZ_CHECK(processor->setActive(true) == kResultOk);
    auto& b = block();
    b.inEvents.clear();
    b.inParams.clear();
    FUZZ_CHECK(processor->process(b.prepare(64)) == kResultOk);
    for (const auto& e : b.outEvents.events())
        FUZZ_CHECK(e.sampleOffset >= 0 && e.sampleOffset < 64);
    processor->setActive(false);
    processor->terminate();
    return 0;
}
