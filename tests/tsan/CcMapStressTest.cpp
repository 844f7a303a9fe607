// The CC map hand-over under stress, for ThreadSanitizer: the host's main thread keeps changing
// the controller's catch slots, so the controller keeps sending maps to the processor, and
// restores states, while the audio thread processes blocks whose parameter points use the
// maps; now and then the host stops the audio, switches the processor off and on, and resumes.
#include "framework/controller/ControllerBase.h"
#include "framework/core/MidiIds.h"
#include "framework/core/ProcessorState.h"
#include "host/HostKit.h"
#include "product/BarvoxProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace Steinberg;

namespace
{

// The controller numbers each slot moves through; none of them is the wheel or a drawbar
// controller, which the drawbar engine would take in instead of passing on.
const std::vector<int> kSlotCcs[2] = {{40, 50, 60, 70}, {80, 90, 100}};

mfk::ParamDef ccRow(uint32_t id, double defaultCc, uint16_t slot)
{
    return {id,
            u"Drawbar CC",
            10,
            u"",
            0,
            mfk::ParamKind::CcNumber,
            0,
            127,
            1.0,
            defaultCc,
            mfk::ParamDispatch::Sampled,
            slot,
            mfk::ParamAccess::Hidden};
}

// Thru off: each CcNumber row takes a catch slot, and changing it sends a new map.
class SlotController : public mfk::ControllerBaseT<SlotController>
{
public:
    tresult registerParameters() override
    {
        const mfk::ParamDef rows[] = {ccRow(500, kSlotCcs[0][0], 0), ccRow(501, kSlotCcs[1][0], 1)};
        return registerParameterTable(rows, 2);
    }
    bool isMidiThruEnabled() override { return false; }
};

bool isSlotCc(int slot, int cc)
{
    const auto& ccs = kSlotCcs[slot];
    return std::find(ccs.begin(), ccs.end(), cc) != ccs.end();
}

std::vector<char> stateWith(double value)
{
    Steinberg::IPtr<mfk::host::FailingStream> s =
        Steinberg::owned(new mfk::host::FailingStream(INT64_MAX));
    std::vector<mfk::StateEntry> entries;
    for (uint32_t id = 100; id <= 108; ++id)
        entries.push_back({id, value});
    EXPECT_EQ(mfk::writeState(s, 1, entries.data(), entries.size()), kResultOk);
    return s->content;
}

} // namespace

TEST(CcMapStress, mapsSentWhileBlocksUseThemArriveWhole)
{
    Vst::HostApplication host;
    IPtr<vxm::barvox::BarvoxProcessor> processor = owned(new vxm::barvox::BarvoxProcessor);
    IPtr<SlotController> controller = owned(new SlotController);
    ASSERT_EQ(processor->initialize(&host), kResultOk);
    ASSERT_EQ(controller->initialize(&host), kResultOk);
    mfk::host::connect(controller, processor); // sends the first map
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.0};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(processor->setActive(true), kResultOk);
    processor->setProcessing(true);

    constexpr int kBlocks = 20000;
    std::atomic<bool> done{false};
    enum Phase
    {
        Running,
        PauseAsked,
        Paused
    };
    std::atomic<int> phase{Running};
    std::atomic<int> torn{0}, mapped{0}, changes{0}, blocksDone{0};
    int seen[2][128] = {};

    std::thread audio(
        [&]
        {
            mfk::host::ProcessBlock block(64);
            int lastCc[2] = {-1, -1};
            for (int b = 0; b < kBlocks; ++b)
            {
                // Stopped by the host: wait without touching the processor until resumed.
                if (phase.load(std::memory_order_acquire) == PauseAsked)
                {
                    phase.store(Paused, std::memory_order_release);
                    while (phase.load(std::memory_order_acquire) == Paused)
                        std::this_thread::yield();
                }
                block.inParams.clear();
                block.inEvents.clear();
                const int channel = b % 16;
                block.inParams.add(mfk::catchParamId(0, channel), 3, (b % 128) / 127.0);
                block.inParams.add(mfk::catchParamId(1, channel), 9, 1.0);
                if (processor->process(block.prepare(64)) != kResultOk)
                    torn.fetch_add(1);
                for (const Vst::Event& e : block.outEvents.events())
                {
                    // Each point comes out on its own channel with a controller its slot held.
                    const int slot = e.sampleOffset == 3 ? 0 : 1;
                    const int cc = e.midiCCOut.controlNumber;
                    if (e.type != Vst::Event::kLegacyMIDICCOutEvent ||
                        e.midiCCOut.channel != channel || !isSlotCc(slot, cc))
                    {
                        torn.fetch_add(1);
                        continue;
                    }
                    mapped.fetch_add(1, std::memory_order_relaxed);
                    seen[slot][cc] = 1;
                    if (cc != lastCc[slot])
                        changes.fetch_add(1, std::memory_order_relaxed);
                    lastCc[slot] = cc;
                }
                blocksDone.store(b + 1, std::memory_order_relaxed);
            }
            done.store(true, std::memory_order_release);
        });

    // The host's main thread: the controller edits its slots (each change sends a map), states
    // arrive, and every so often the processor is switched off and on while the audio waits.
    const std::vector<char> states[2] = {stateWith(0.0), stateWith(1.0)};
    int step = 0, pauses = 0;
    while (!done.load(std::memory_order_acquire))
    {
        // About two map changes a block: enough to overlap every block, and the host's work
        // stays bounded when both threads share one core.
        if (step > 2 * blocksDone.load(std::memory_order_relaxed) + 2)
        {
            std::this_thread::yield();
            continue;
        }
        const int slot = step % 2;
        const auto& ccs = kSlotCcs[slot];
        const int cc = ccs[(step / 2) % ccs.size()];
        controller->setParamNormalized(500 + slot, cc / 127.0);
        if (step % 7 == 0)
        {
            IPtr<mfk::host::FailingStream> s =
                owned(new mfk::host::FailingStream(states[step % 2], INT64_MAX));
            EXPECT_EQ(processor->setState(s), kResultOk);
        }
        if (step % 97 == 0)
        {
            phase.store(PauseAsked, std::memory_order_release);
            while (phase.load(std::memory_order_acquire) != Paused &&
                   !done.load(std::memory_order_acquire))
                std::this_thread::yield();
            if (phase.load(std::memory_order_acquire) == Paused)
            {
                processor->setProcessing(false);
                EXPECT_EQ(processor->setActive(false), kResultOk);
                EXPECT_EQ(processor->setActive(true), kResultOk);
                processor->setProcessing(true);
                ++pauses;
            }
            phase.store(Running, std::memory_order_release);
        }
        ++step;
    }
    audio.join();

    EXPECT_EQ(torn.load(), 0);
    // The stress did what it is for: blocks used the maps, and saw them change many times.
    EXPECT_GT(mapped.load(), kBlocks);
    EXPECT_GT(changes.load(), 100);
    for (int slot = 0; slot < 2; ++slot)
        for (int cc : kSlotCcs[slot])
            EXPECT_EQ(seen[slot][cc], 1) << "slot " << slot << " never used controller " << cc;
    EXPECT_GT(pauses, 1);

    processor->setProcessing(false);
    processor->setActive(false);
    mfk::host::disconnect(controller, processor);
    controller->terminate();
    processor->terminate();
}
