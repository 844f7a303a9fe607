// Processor and controller of the built bundle together, driven the way a host drives them.
#include "framework/core/EditMessage.h"
#include "framework/core/ProcessorState.h"
#include "host/HostKit.h"
#include "product/BarvoxIds.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"
#include "product/MorphLearn.h"
#include "support/BundleUnderTest.h"
#include "support/SavedState.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr int32 kBlock = 256;

std::u16string title(const String128 s)
{
    return reinterpret_cast<const char16_t*>(s);
}

class ControllerModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        module = host::Module::load(mfk::test::bundleUnderTest(), &error);
        ASSERT_TRUE(module) << error;
        component = module->create<IComponent>(vxm::barvox::kProcessorUid);
        controller = module->create<IEditController>(vxm::barvox::kControllerUid);
        ASSERT_TRUE(component);
        ASSERT_TRUE(controller);
        processor = FUnknownPtr<IAudioProcessor>(component);
        ASSERT_TRUE(processor);
        ASSERT_EQ(component->initialize(&hostApp), kResultOk);
        ASSERT_EQ(controller->initialize(&hostApp), kResultOk);
        ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);

        componentPoint = FUnknownPtr<IConnectionPoint>(component);
        controllerPoint = FUnknownPtr<IConnectionPoint>(controller);
        ASSERT_TRUE(componentPoint);
        ASSERT_TRUE(controllerPoint);
        host::connect(componentPoint, controllerPoint);

        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);
        processor->setProcessing(true); // an AudioEffect may answer kNotImplemented
        active = true;
    }

    void TearDown() override
    {
        if (active)
        {
            processor->setProcessing(false);
            component->setActive(false);
        }
        if (componentPoint && controllerPoint)
            host::disconnect(componentPoint, controllerPoint);
        if (controller)
            controller->terminate();
        if (component)
            component->terminate();
        componentPoint = nullptr;
        controllerPoint = nullptr;
        processor = nullptr;
        controller = nullptr;
        component = nullptr;
    }

    // One block; the processor's output parameter changes go to the controller as a host
    // forwards them, last point of each queue.
    void runBlock()
    {
        ProcessData& data = block.prepare(kBlock);
        ASSERT_EQ(processor->process(data), kResultOk);
        for (int32 i = 0; i < block.outParams.getParameterCount(); ++i)
        {
            IParamValueQueue* queue = block.outParams.getParameterData(i);
            int32 offset = 0;
            ParamValue value = 0;
            ASSERT_EQ(queue->getPoint(queue->getPointCount() - 1, offset, value), kResultOk);
            controller->setParamNormalized(queue->getParameterId(), value);
        }
        block.inParams.clear();
        block.inEvents.clear();
    }

    ParamID mapped(int16 channel, int16 number)
    {
        FUnknownPtr<IMidiMapping> mapping(controller);
        ParamID id = 0;
        EXPECT_TRUE(mapping);
        if (mapping)
        {
            EXPECT_EQ(mapping->getMidiControllerAssignment(0, channel, number, id), kResultOk);
        }
        return id;
    }

    struct Cc
    {
        int number;
        int channel;
        int value;
        int32 offset;
        bool operator==(const Cc& o) const
        {
            return number == o.number && channel == o.channel && value == o.value &&
                   offset == o.offset;
        }
    };

    std::vector<Cc> outputControllers()
    {
        std::vector<Cc> out;
        for (const Event& e : block.outEvents.events())
        {
            EXPECT_EQ(e.type, Event::kLegacyMIDICCOutEvent);
            if (e.type == Event::kLegacyMIDICCOutEvent)
                out.push_back({e.midiCCOut.controlNumber, e.midiCCOut.channel, e.midiCCOut.value,
                               e.sampleOffset});
        }
        return out;
    }

    std::unique_ptr<host::Module> module; // released last
    HostApplication hostApp;              // counts no references
    host::ComponentHandler handler;
    host::ProcessBlock block{kBlock};
    IPtr<IComponent> component;
    IPtr<IEditController> controller;
    IPtr<IAudioProcessor> processor;
    IPtr<IConnectionPoint> componentPoint, controllerPoint;
    bool active = false;
};

TEST_F(ControllerModule, processor_state_reaches_the_controller_and_the_wheel_crossfades)
{
    // A registration other than the defaults: A 4' at position 4, first drawbar CC 30.
    MemoryStream preset;
    const StateEntry entries[] = {{103, 0.5}, {120, 30.0 / 127}};
    ASSERT_EQ(writeState(&preset, kStateVersion, entries, 2), kResultOk);
    preset.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(component->setState(&preset), kResultOk);

    MemoryStream state;
    ASSERT_EQ(component->getState(&state), kResultOk);
    EXPECT_EQ(state.getSize(), 336);
    state.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(controller->setComponentState(&state), kResultOk);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(103), 0.5);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(120), 30.0 / 127);
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(100), 1.0);

    const ParamID wheel = mapped(0, 1);
    EXPECT_EQ(wheel, 0x20010u);
    block.inParams.add(wheel, 17, 64.0 / 127);
    runBlock();
    // A = 8 8 8 4 0 0 0 0 0, B = 8 each, wheel 64: positions 8 8 8 6 4 4 4 4 4.
    const std::vector<Cc> expected = {{30, 0, 127, 17}, {31, 0, 127, 17}, {32, 0, 127, 17},
                                      {33, 0, 87, 17},  {34, 0, 55, 17},  {35, 0, 55, 17},
                                      {36, 0, 55, 17},  {37, 0, 55, 17},  {38, 0, 55, 17}};
    EXPECT_EQ(outputControllers(), expected);
}

TEST_F(ControllerModule, caught_drawbars_reach_the_controller_as_output_parameter_changes)
{
    runBlock(); // the empty indicators after activation
    for (ParamID id = 130; id <= 138; ++id)
        EXPECT_EQ(controller->getParamNormalized(id), 0.0) << id;

    // Controller 26 (drawbar 4, 2 2/3') with value 40 on MIDI channel 1: position 3.
    block.inParams.add(mapped(0, 26), 5, 40.0 / 127);
    runBlock();
    EXPECT_TRUE(block.outEvents.events().empty());
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(134), 4.0 / 9);
    for (ParamID id : {130u, 133u, 135u, 138u})
        EXPECT_EQ(controller->getParamNormalized(id), 0.0) << id;
    // Forwarded output values are not edits: nothing goes back to the host.
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(ControllerModule, parameter_info_is_the_product_table_then_the_thru_parameters)
{
    ASSERT_EQ(controller->getParameterCount(), 2116);
    for (int32 index : {0, 18, 27})
    {
        const ParamDef& def = vxm::barvox::kParams[static_cast<size_t>(index)];
        ParameterInfo info = {};
        ASSERT_EQ(controller->getParameterInfo(index, info), kResultOk);
        EXPECT_EQ(info.id, def.id);
        EXPECT_EQ(title(info.title), std::u16string(def.name, def.nameLength));
        EXPECT_EQ(info.stepCount, stepCount(def));
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, normalizedFromPlain(def, def.defaultValue));
        const int32 flags[] = {1, 16, 18};
        EXPECT_EQ(info.flags, flags[static_cast<int>(def.access)]);
        EXPECT_EQ(info.unitId, kRootUnitId);
    }
    const struct
    {
        int32 index;
        ParamID id;
        const char16_t* title;
        double defaultValue;
    } thru[] = {{36, 0x20000, u"Thru CC 0 ch 1", 0.0},
                {2115, 0x2081F, u"Thru PitchBend ch 16", 0.5}};
    for (const auto& t : thru)
    {
        ParameterInfo info = {};
        ASSERT_EQ(controller->getParameterInfo(t.index, info), kResultOk);
        EXPECT_EQ(info.id, t.id);
        EXPECT_EQ(title(info.title), std::u16string(t.title));
        EXPECT_EQ(info.stepCount, 0);
        EXPECT_EQ(info.defaultNormalizedValue, t.defaultValue);
        EXPECT_EQ(info.flags, 18);
    }
}

// The settings' and Learn's messages between the two classes, carried by the host's connection.
TEST_F(ControllerModule, settings_edited_by_message_morph_and_learn_is_answered_through_the_host)
{
    auto notifyProcessor = [&](const char* id, const char* attr, int64 value, double normalized)
    {
        IPtr<IMessage> message = owned(new HostMessage);
        message->setMessageID(id);
        message->getAttributes()->setInt(attr, value);
        if (normalized >= 0)
            message->getAttributes()->setFloat(kParamEditValueAttr, normalized);
        return componentPoint->notify(message);
    };
    using namespace vxm::barvox;
    ASSERT_EQ(notifyProcessor(kParamEditMessageId, kParamEditIdAttr, kSettingMorphCc, 11.0 / 127),
              kResultOk);
    ASSERT_EQ(
        notifyProcessor(kParamEditMessageId, kParamEditIdAttr, kSettingMorphChannel, 2.0 / 15),
        kResultOk);
    block.inParams.add(mapped(2, 11), 5, 0.0);
    block.inParams.add(mapped(0, 1), 7, 64.0 / 127);
    runBlock();
    std::vector<Cc> expected;
    for (int number = 22; number <= 30; ++number)
        expected.push_back({number, 0, number <= 24 ? 127 : 0, 5});
    expected.push_back({1, 0, 64, 7});
    EXPECT_EQ(outputControllers(), expected);

    ASSERT_EQ(notifyProcessor(kLearnMessageId, kLearnActionAttr, kLearnStart, -1), kResultOk);
    block.inParams.add(mapped(5, 12), 3, 0.5);
    runBlock();
    EXPECT_EQ(handler.dirtyTrue, 0u);
    ASSERT_EQ(notifyProcessor(kLearnMessageId, kLearnActionAttr, kLearnQuery, -1), kResultOk);
    EXPECT_EQ(handler.dirtyTrue, 1u) << "the controller took the answer and marked the project";

    const std::vector<StateEntry> entries = savedEntries(component);
    ASSERT_EQ(entries.size(), 29u);
    EXPECT_EQ(entries[27].id, kSettingMorphCc);
    EXPECT_DOUBLE_EQ(entries[27].value, 12.0 / 127);
    EXPECT_EQ(entries[28].id, kSettingMorphChannel);
    EXPECT_DOUBLE_EQ(entries[28].value, 5.0 / 15);
    EXPECT_EQ(controller->getParameterCount(), 2116) << "the settings are no host parameters";
}

TEST_F(ControllerModule, controller_state_round_trips_between_instances)
{
    // Zoom 2.0 stored by an earlier session.
    const unsigned char stored[16] = {'K', 'F', 'U', 'I', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40};
    MemoryStream in(const_cast<unsigned char*>(stored), sizeof stored);
    ASSERT_EQ(controller->setState(&in), kResultOk);

    MemoryStream saved;
    ASSERT_EQ(controller->getState(&saved), kResultOk);
    ASSERT_EQ(saved.getSize(), 16);
    EXPECT_EQ(std::memcmp(saved.getData(), stored, 16), 0);

    auto other = module->create<IEditController>(vxm::barvox::kControllerUid);
    ASSERT_TRUE(other);
    saved.seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(other->setState(&saved), kResultOk);
    MemoryStream again;
    ASSERT_EQ(other->getState(&again), kResultOk);
    ASSERT_EQ(again.getSize(), 16);
    EXPECT_EQ(std::memcmp(again.getData(), stored, 16), 0);
}

} // namespace
} // namespace mfk::test
