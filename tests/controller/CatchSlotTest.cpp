#include "ControllerTestSupport.h"
#include "framework/core/EditMessage.h"

#include "product/BarvoxController.h"

#include <gtest/gtest.h>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using Call = host::ComponentHandler::Call;

std::vector<uint8_t> slotRows(uint32_t slot, uint16_t controller)
{
    std::vector<uint8_t> bytes;
    for (uint8_t channel = 0; channel < 16; ++channel)
    {
        const auto r = ccMapRowBytes(0x10000 + slot * 16 + channel, channel, controller);
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    return bytes;
}

std::vector<ParamDef> oneCcRow()
{
    return {row(100, u"Level", ParamKind::Stepped, 0, 8, 8), ccRow(120, 22, 0),
            row(101, u"After", ParamKind::Stepped, 0, 8, 0)};
}

TEST(CatchSlots, a_cc_number_row_takes_its_slot_with_16_catch_parameters_before_it)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->getParameterCount(), 19);
    for (int32 channel = 0; channel < 16; ++channel)
    {
        ParameterInfo info = {};
        ASSERT_EQ(rig.controller->getParameterInfo(1 + channel, info), kResultOk);
        EXPECT_EQ(info.id, static_cast<ParamID>(0x10000 + channel));
        const std::string t = "CC Catch s0 ch" + std::to_string(channel + 1);
        EXPECT_EQ(title(info.title), std::u16string(t.begin(), t.end()));
        EXPECT_EQ(info.flags, 18);
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    }
    ParameterInfo info = {};
    ASSERT_EQ(rig.controller->getParameterInfo(17, info), kResultOk);
    EXPECT_EQ(info.id, 120u);
    EXPECT_EQ(title(info.title), u"Drawbar CC");
    EXPECT_EQ(info.stepCount, 127);
    EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, 22.0 / 127);
    EXPECT_EQ(info.flags, 16);
    ASSERT_EQ(rig.controller->getParameterInfo(18, info), kResultOk);
    EXPECT_EQ(info.id, 101u);
    EXPECT_EQ(rig.controller->catchCc[0], 22);
    EXPECT_EQ(rig.controller->catchParamId[0], 120);
    for (int slot = 1; slot < 8; ++slot)
        EXPECT_EQ(rig.controller->catchCc[slot], -1);
}

TEST(CatchSlots, a_slot_named_twice_fails_initialize_and_keeps_the_first)
{
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 22, 3), ccRow(121, 30, 3)});
    EXPECT_EQ(rig.initialize(), kInvalidArgument);
    EXPECT_EQ(rig.controller->getParameterCount(), 17);
    EXPECT_EQ(rig.controller->catchCc[3], 22);
    EXPECT_EQ(rig.controller->catchParamId[3], 120);
    EXPECT_EQ(rig.controller->getParameterObject(121), nullptr);
}

TEST(CcMap, connect_sends_the_whole_map_as_the_processor_reads_it)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    ASSERT_EQ(rig.peer.messages.size(), 1u);
    EXPECT_EQ(rig.peer.messages[0].id, "mfk.cc.map");
    EXPECT_EQ(rig.peer.messages[0].rows, slotRows(0, 22));
    // Row 3 spelled out: id 0x10003, channel 3, reserved 0, controller 22.
    const std::vector<uint8_t> row3(rig.peer.messages[0].rows.begin() + 24,
                                    rig.peer.messages[0].rows.begin() + 32);
    EXPECT_EQ(row3, (std::vector<uint8_t>{0x03, 0x00, 0x01, 0x00, 3, 0, 22, 0}));
    EXPECT_TRUE(rig.handler.calls.empty()); // connecting asks for no restart
}

TEST(CcMap, slots_go_out_in_slot_order_and_free_slots_are_skipped)
{
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 40, 5), ccRow(121, 7, 1)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    ASSERT_EQ(rig.peer.messages.size(), 1u);
    auto expected = slotRows(1, 7);
    const auto second = slotRows(5, 40);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(rig.peer.messages[0].rows, expected);
}

TEST(CcMap, with_the_thru_switch_on_nothing_is_ever_sent)
{
    Rig<vxm::barvox::BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    EXPECT_EQ(rig.controller->setParamNormalized(120, 1.0), kResultOk);
    EXPECT_FALSE(rig.controller->sendCcMap());
    EXPECT_TRUE(rig.peer.messages.empty());
    EXPECT_TRUE(rig.handler.calls.empty());
}

TEST(CcMap, a_second_connect_is_refused_and_sends_nothing)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    FakeProcessorPeer other;
    EXPECT_EQ(rig.controller->connect(&other), kResultFalse);
    EXPECT_EQ(rig.controller->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(rig.peer.messages.size(), 1u);
    EXPECT_TRUE(other.messages.empty());
}

TEST(CcMap, changing_the_linked_parameter_sends_the_map_then_asks_the_host_to_remap)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    size_t messagesAtRestart = 0;
    rig.handler.onRestart = [&](int32) { messagesAtRestart = rig.peer.messages.size(); };

    EXPECT_EQ(rig.controller->setParamNormalized(120, 1.0), kResultOk);
    ASSERT_EQ(rig.peer.messages.size(), 2u);
    EXPECT_EQ(rig.peer.messages[1].rows, slotRows(0, 127));
    ASSERT_EQ(rig.handler.calls.size(), 1u);
    EXPECT_EQ(rig.handler.calls[0].kind, Call::Restart);
    EXPECT_EQ(rig.handler.calls[0].flags, kMidiCCAssignmentChanged);
    EXPECT_EQ(messagesAtRestart, 2u); // the processor has the map before the host asks again

    // The same number again: neither a message nor a restart.
    EXPECT_EQ(rig.controller->setParamNormalized(120, 1.0), kResultOk);
    EXPECT_EQ(rig.controller->setParamNormalized(120, 127.4 / 127), kResultOk);
    EXPECT_EQ(rig.peer.messages.size(), 2u);
    EXPECT_EQ(rig.handler.calls.size(), 1u);

    // Out-of-range and NaN values read as the nearest end, as the processor reads them.
    EXPECT_EQ(rig.controller->setParamNormalized(120, -5.0), kResultOk);
    EXPECT_EQ(rig.controller->catchCc[0], 0);
    EXPECT_EQ(rig.controller->setParamNormalized(120, 22.0 / 127), kResultOk);
    EXPECT_EQ(rig.controller->setParamNormalized(120, std::numeric_limits<double>::quiet_NaN()),
              kResultOk);
    EXPECT_EQ(rig.controller->catchCc[0], 0);
    EXPECT_EQ(rig.peer.messages.back().rows, slotRows(0, 0));
}

TEST(CcMap, set_plain_value_on_the_linked_row_remaps_inside_the_edit)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    EXPECT_EQ(rig.controller->setPlainValue(rig.controller->rows[1], 64), kResultOk);
    const auto& calls = rig.handler.calls;
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, Call::Begin);
    EXPECT_EQ(calls[1].kind, Call::Restart);
    EXPECT_EQ(calls[2].kind, Call::Perform);
    EXPECT_DOUBLE_EQ(calls[2].value, 64.0 / 127);
    EXPECT_EQ(calls[3].kind, Call::End);
    // The row is not offered for automation, so the edit itself follows the new map.
    ASSERT_EQ(rig.peer.messages.size(), 3u);
    EXPECT_EQ(rig.peer.messages[1].rows, slotRows(0, 64));
    EXPECT_EQ(rig.peer.messages[2].id, kParamEditMessageId);
}

TEST(CcMap, a_host_that_changes_the_number_inside_every_restart_gets_four_passes)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    int nextCc = 50;
    rig.handler.onRestart = [&](int32)
    { rig.controller->setParamNormalized(120, (nextCc++) / 127.0); };

    EXPECT_EQ(rig.controller->setParamNormalized(120, 40 / 127.0), kResultOk);
    EXPECT_EQ(rig.handler.count(Call::Restart), 4u);
    ASSERT_EQ(rig.peer.messages.size(), 5u); // the one from connect, then one per pass
    EXPECT_EQ(rig.peer.messages[1].rows, slotRows(0, 40));
    EXPECT_EQ(rig.peer.messages[2].rows, slotRows(0, 50));
    EXPECT_EQ(rig.peer.messages[4].rows, slotRows(0, 52));
    // The change made in the fourth restart is held but not sent by this call.
    EXPECT_EQ(rig.controller->catchCc[0], 53);

    // The guard is open again: the next change runs normally.
    rig.handler.onRestart = nullptr;
    EXPECT_EQ(rig.controller->setParamNormalized(120, 60 / 127.0), kResultOk);
    EXPECT_EQ(rig.handler.count(Call::Restart), 5u);
    EXPECT_EQ(rig.peer.messages.back().rows, slotRows(0, 60));
}

TEST(CcMap, a_host_that_changes_the_number_once_during_restart_gets_it_sent)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    bool changed = false;
    rig.handler.onRestart = [&](int32)
    {
        if (!changed)
            rig.controller->setParamNormalized(120, 90 / 127.0);
        changed = true;
    };
    EXPECT_EQ(rig.controller->setParamNormalized(120, 40 / 127.0), kResultOk);
    EXPECT_EQ(rig.handler.count(Call::Restart), 2u);
    ASSERT_EQ(rig.peer.messages.size(), 3u);
    EXPECT_EQ(rig.peer.messages[2].rows, slotRows(0, 90));
}

TEST(CcMap, without_a_message_from_the_host_the_restart_is_still_requested)
{
    // A context that cannot create messages, and no peer at all.
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.controller->initialize(nullptr), kResultOk);
    rig.controller->setComponentHandler(&rig.handler);
    EXPECT_FALSE(rig.controller->sendCcMap());
    EXPECT_EQ(rig.controller->setParamNormalized(120, 1.0), kResultOk);
    EXPECT_EQ(rig.handler.count(Call::Restart), 1u);

    // Without a component handler the map change needs no host at all.
    rig.controller->setComponentHandler(nullptr);
    EXPECT_EQ(rig.controller->setParamNormalized(120, 0.0), kResultOk);
    EXPECT_EQ(rig.controller->catchCc[0], 0);
    EXPECT_EQ(rig.handler.count(Call::Restart), 1u);
}

TEST(CcMap, catch_slots_outlive_terminate)
{
    Rig<CatchController> rig(oneCcRow());
    ASSERT_EQ(rig.initialize(), kResultOk);
    EXPECT_EQ(rig.controller->terminate(), kResultOk);
    EXPECT_EQ(rig.controller->catchCc[0], 22);
}

} // namespace
} // namespace mfk::test
