// Settings outside the host parameters on the controller's side: the editor's edits go to the
// processor by message and mark the project changed; the processor's state gives them back.
#include "ControllerTestSupport.h"

#include "framework/core/EditMessage.h"
#include "framework/core/ProcessorState.h"
#include "processor/ProcessorHarness.h"
#include "product/BarvoxController.h"
#include "product/BarvoxSettings.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace vxm::barvox;

IPtr<MemoryStream> stateOf(const std::vector<StateEntry>& entries)
{
    auto stream = owned(new MemoryStream);
    EXPECT_EQ(writeState(stream, kStateVersion, entries.data(), entries.size()), kResultOk);
    stream->seek(0, IBStream::kIBSeekSet, nullptr);
    return stream;
}

std::vector<int32> settingsOf(BarvoxController& c)
{
    std::vector<int32> values;
    for (const SettingDef& s : kSettings)
        values.push_back(c.getSetting(s.id));
    return values;
}

// The morph controller's five, then organ channel, the nine input controllers (-1: the organ's),
// input channel (0: the organ's), input values and caught drawbars at their defaults.
std::vector<int32> settings(std::vector<int32> morph)
{
    morph.insert(morph.end(), {1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0});
    return morph;
}

const std::vector<int32> kDefaults = settings({1, 1, 0, 0, 0});

TEST(SettingsRoad, an_edit_is_held_to_its_range_handed_to_the_processor_and_marks_the_project)
{
    const struct
    {
        ParamID id;
        int32 plain;
        int32 stored;
        double sent;
    } cases[] = {
        {kSettingMorphCc, 11, 11, 11.0 / 127}, {kSettingMorphCc, 200, 127, 1.0},
        {kSettingMorphCc, -4, 0, 0.0},         {kSettingMorphChannel, 3, 3, 2.0 / 15},
        {kSettingMorphChannel, 0, 1, 0.0},     {kSettingMorphChannel, 17, 16, 1.0},
        {kSettingMorphMode, 1, 1, 1.0},        {kSettingSendEdits, 1, 1, 1.0},
        {kSettingDrawbarValues, 5, 1, 1.0},    {kSettingMorphCc, 1, 1, 1.0 / 127},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + " " + std::to_string(c.plain));
        Rig<BarvoxController> rig;
        ASSERT_EQ(rig.initialize(), kResultOk);
        ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
        ASSERT_EQ(rig.controller->setSetting(c.id, c.plain), kResultOk);
        EXPECT_EQ(rig.controller->getSetting(c.id), c.stored);
        ASSERT_EQ(rig.peer.messages.size(), 1u);
        EXPECT_EQ(rig.peer.messages[0].id, kParamEditMessageId);
        EXPECT_EQ(rig.peer.messages[0].paramId, static_cast<int64>(c.id));
        EXPECT_DOUBLE_EQ(rig.peer.messages[0].value, c.sent);
        EXPECT_EQ(rig.handler.dirtyTrue, 1u);
        EXPECT_TRUE(rig.handler.calls.empty()) << "no host parameter is edited";
    }
}

TEST(SettingsRoad, ids_that_are_no_setting_are_refused_and_read_as_zero)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->connect(&rig.peer), kResultOk);
    EXPECT_EQ(settingsOf(*rig.controller), kDefaults);
    for (ParamID id : {kParamFirstCc, kParamDrawbarA, ParamID{139}, ParamID{158}, ParamID{0x20010}})
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(rig.controller->setSetting(id, 5), kInvalidArgument);
        EXPECT_EQ(rig.controller->getSetting(id), 0);
        EXPECT_EQ(rig.controller->findSetting(id), nullptr);
    }
    EXPECT_TRUE(rig.peer.messages.empty());
    EXPECT_EQ(rig.handler.dirtyTrue, 0u);
    ASSERT_NE(rig.controller->findSetting(kSettingMorphChannel), nullptr);
    EXPECT_EQ(std::string(rig.controller->findSetting(kSettingMorphChannel)->title),
              "Morph channel");
}

TEST(SettingsRoad, a_component_state_gives_the_settings_it_holds_and_the_defaults_for_the_rest)
{
    Rig<BarvoxController> rig;
    ASSERT_EQ(rig.initialize(), kResultOk);
    BarvoxController& c = *rig.controller;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        std::vector<StateEntry> entries;
        std::vector<int32> settings; // after the state
    } steps[] = {
        {"new state",
         {{100, 0.5}, {kSettingMorphCc, 11.0 / 127}, {kSettingMorphMode, 1.0}},
         settings({11, 1, 1, 0, 0})},
        {"nothing applies: nothing changes", {{999, 0.5}}, settings({11, 1, 1, 0, 0})},
        {"empty: nothing changes", {}, settings({11, 1, 1, 0, 0})},
        {"old state: the defaults", {{100, 0.5}}, kDefaults},
        {"settings alone",
         {{kSettingMorphChannel, 1.0}, {kSettingSendEdits, 1.0}, {kSettingDrawbarValues, 1.0}},
         settings({1, 16, 0, 1, 1})},
        {"entries out of range count as absent",
         {{kSettingMorphCc, 1.5}, {kSettingMorphChannel, nan}, {kSettingSendEdits, 1.0}},
         settings({1, 1, 0, 1, 0})},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(c.setComponentState(stateOf(step.entries)), kResultOk);
        EXPECT_EQ(settingsOf(c), step.settings);
    }
    EXPECT_EQ(rig.handler.dirtyTrue, 0u) << "a restore is no edit";
}

TEST(SettingsRoad, edits_reach_the_processors_state_and_come_back_to_a_fresh_controller)
{
    BarvoxHarness processor(newBarvox());
    Rig<BarvoxController> editing;
    ASSERT_EQ(editing.initialize(), kResultOk);
    host::connect(editing.controller, processor.connection);
    BarvoxController& c = *editing.controller;
    ASSERT_EQ(c.setSetting(kSettingMorphCc, 11), kResultOk);
    ASSERT_EQ(c.setSetting(kSettingMorphChannel, 3), kResultOk);
    ASSERT_EQ(c.setSetting(kSettingMorphMode, 1), kResultOk);
    ASSERT_EQ(c.setSetting(kSettingMorphMode, 0), kResultOk); // back at the default
    host::disconnect(editing.controller, processor.connection);

    MemoryStream state;
    ASSERT_EQ(processor.component->getState(&state), kResultOk);
    EXPECT_EQ(state.getSize(), 336 + 2 * 12);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    Rig<BarvoxController> reopened;
    ASSERT_EQ(reopened.initialize(), kResultOk);
    ASSERT_EQ(reopened.controller->setComponentState(&state), kResultOk);
    EXPECT_EQ(settingsOf(*reopened.controller), settingsOf(c));
    EXPECT_EQ(settingsOf(c), settings({11, 3, 0, 0, 0}));
}

} // namespace
} // namespace mfk::test
