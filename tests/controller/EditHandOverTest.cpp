// Edits of parameters that the host is not offered for automation reach the processor by
// message as well, so a host that drops their performEdit still gets them played and saved.
#include "BarvoxPair.h"

#include "framework/core/EditMessage.h"
#include "framework/core/ProcessorState.h"
#include "processor/ProcessorHarness.h"
#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"
#include "support/SavedState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace vxm::barvox;
using Call = host::ComponentHandler::Call;

const ParamDef& def(ParamID id)
{
    return *findParam(id);
}

std::map<uint32_t, double> savedState(IComponent* component)
{
    std::map<uint32_t, double> values;
    for (const StateEntry& e : savedEntries(component))
        values[e.id] = e.value;
    return values;
}

TEST(EditHandOver, settings_a_host_drops_are_still_played_and_saved_and_both_roads_act_as_one)
{
    for (const bool hostDrops : {true, false})
    {
        SCOPED_TRACE(hostDrops ? "host drops performEdit" : "host delivers performEdit too");
        BarvoxPair pair;
        auto& handler = pair.controller.handler;
        if (hostDrops)
            handler.dropEditsOfUnlistedParameters(pair.controller.controller);
        BarvoxController& c = *pair.controller.controller;
        ASSERT_EQ(c.setPlainValue(def(kParamFirstCc), 40), kResultOk);
        ASSERT_EQ(c.setPlainValue(def(kParamRangeStart + 3), 40), kResultOk);
        ASSERT_EQ(c.setPlainValue(def(kParamRangeStart + 4), 50), kResultOk);
        EXPECT_EQ(handler.droppedPerforms, hostDrops ? 3u : 0u);
        EXPECT_EQ(handler.dirtyTrue, 3u) << "the host learns that its project changed";

        pair.deliverHostEdits();
        auto& block = pair.processor.block;
        block.inParams.add(kParamDrawbarA + 3, 0, norm(kParamDrawbarA + 3, 4));
        block.inParams.add(thru(1, 0), 10, 0.0); // wheel at 0: manual A alone
        ASSERT_EQ(pair.processor.run(), kResultOk);
        // Position 4 lies between the new starts 40 and 50.
        const std::vector<OutEvent> expected = {
            cc(10, 0, 40, 127), cc(10, 0, 41, 127), cc(10, 0, 42, 127),
            cc(10, 0, 43, 44),  cc(10, 0, 44, 0),   cc(10, 0, 45, 0),
            cc(10, 0, 46, 0),   cc(10, 0, 47, 0),   cc(10, 0, 48, 0)};
        EXPECT_EQ(pair.processor.outputs(), expected);

        auto state = savedState(pair.processor.component);
        EXPECT_DOUBLE_EQ(state[kParamFirstCc], 40.0 / 127);
        EXPECT_DOUBLE_EQ(state[kParamRangeStart + 3], 39.0 / 126);
        EXPECT_DOUBLE_EQ(state[kParamRangeStart + 4], 49.0 / 126);
    }
}

TEST(EditHandOver, a_state_saved_before_the_next_block_already_holds_the_edit)
{
    BarvoxPair pair;
    pair.controller.handler.dropEditsOfUnlistedParameters(pair.controller.controller);
    ASSERT_EQ(pair.controller.controller->setPlainValue(def(kParamFirstCc), 64), kResultOk);
    EXPECT_DOUBLE_EQ(savedState(pair.processor.component)[kParamFirstCc], 64.0 / 127);
}

TEST(EditHandOver, only_edits_the_host_is_not_offered_for_automation_go_by_message)
{
    const struct
    {
        ParamID id;
        bool message;
    } cases[] = {
        {kParamFirstCc, true},        // hidden
        {kParamRangeStart + 7, true}, // hidden
        {kParamDrawbarA, false},      // automatable: the host carries it
        {kParamIn, false},            // read-only output
        {0x20010, false},             // thru parameter
        {9999, false},                // unknown
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.id);
        Rig<BarvoxController> rig;
        ASSERT_EQ(rig.initialize(), kResultOk);
        ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
        rig.peer.messages.clear();
        rig.controller->performEdit(k.id, 0.25);
        ASSERT_EQ(rig.peer.messages.size(), k.message ? 1u : 0u);
        EXPECT_EQ(rig.handler.dirtyTrue, k.message ? 1u : 0u);
        if (k.message)
        {
            EXPECT_EQ(rig.peer.messages[0].id, kParamEditMessageId);
        }
        // The host's road is unchanged.
        ASSERT_EQ(rig.handler.count(Call::Perform), 1u);
        EXPECT_EQ(rig.handler.calls[0].value, 0.25);
    }
}

IPtr<IMessage> editMessage(const char* messageId, int64 id, double value, bool withId = true,
                           bool withValue = true)
{
    IPtr<IMessage> message = owned(new HostMessage);
    message->setMessageID(messageId);
    if (withId)
        message->getAttributes()->setInt(kParamEditIdAttr, id);
    if (withValue)
        message->getAttributes()->setFloat(kParamEditValueAttr, value);
    return message;
}

TEST(EditHandOver, the_processor_ignores_malformed_edit_messages)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        IPtr<IMessage> message;
    } cases[] = {
        {"no id", editMessage(kParamEditMessageId, kParamFirstCc, 0.5, false)},
        {"no value", editMessage(kParamEditMessageId, kParamFirstCc, 0.5, true, false)},
        {"NaN", editMessage(kParamEditMessageId, kParamFirstCc, nan)},
        {"above 1", editMessage(kParamEditMessageId, kParamFirstCc, 1.5)},
        {"below 0", editMessage(kParamEditMessageId, kParamFirstCc, -0.5)},
        {"unknown id", editMessage(kParamEditMessageId, 9999, 0.5)},
        {"output id", editMessage(kParamEditMessageId, kParamIn, 0.5)},
        {"id beyond 32 bits", editMessage(kParamEditMessageId, 0x100000000ll + kParamFirstCc, 0.5)},
        {"negative id", editMessage(kParamEditMessageId, -1, 0.5)},
        {"another message", editMessage("mfk.param.edits", kParamFirstCc, 0.5)},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        BarvoxHarness h(newBarvox());
        h.run();
        EXPECT_NE(h.connection->notify(k.message), kResultOk);
        EXPECT_DOUBLE_EQ(savedState(h.component)[kParamFirstCc], 22.0 / 127);
        h.block.inParams.add(thru(1, 0), 0, 0.0);
        h.run();
        ASSERT_FALSE(h.outputs().empty());
        EXPECT_EQ(h.outputs()[0].a, 22) << "the first drawbar controller is unchanged";
    }
    EXPECT_NE(BarvoxHarness(newBarvox()).connection->notify(nullptr), kResultOk);
}

} // namespace
} // namespace mfk::test
