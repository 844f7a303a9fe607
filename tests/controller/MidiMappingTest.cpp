#include "ControllerTestSupport.h"

#include <gtest/gtest.h>

namespace mfk::test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

struct MappingCase
{
    int32 bus;
    int16 channel;
    int16 number;
    tresult result;
    ParamID id;
};

// Asks through the interface a host gets from queryInterface.
void expectMapping(ControllerBase* controller, const MappingCase& c)
{
    FUnknownPtr<IMidiMapping> mapping(controller->unknownCast());
    ASSERT_TRUE(mapping);
    ParamID id = 0xDEAD;
    EXPECT_EQ(mapping->getMidiControllerAssignment(c.bus, c.channel, c.number, id), c.result)
        << "bus " << c.bus << " channel " << c.channel << " number " << c.number;
    EXPECT_EQ(id, c.result == kResultOk ? c.id : 0xDEAD) << "number " << c.number;
}

TEST(MidiMapping, thru_switch_on_maps_every_number_to_its_thru_parameter)
{
    const MappingCase cases[] = {
        {0, 0, 1, kResultOk, 0x20010},                                // modulation wheel
        {0, 0, 7, kResultOk, 0x20070},                                // volume
        {0, 0, 0, kResultOk, 0x20000},                                // first id
        {0, 3, 128, kResultOk, 0x20803},                              // channel pressure
        {0, 15, 129, kResultOk, 0x2081F},                             // pitch bend, last id
        {0, 9, 127, kResultOk, 0x207F9},  {1, 0, 7, kResultFalse, 0}, // only the first event bus
        {-1, 0, 7, kResultFalse, 0},      {0, 16, 7, kResultFalse, 0},
        {0, -1, 7, kResultFalse, 0},      {0, 0, -1, kResultFalse, 0},
        {0, 0, 130, kResultFalse, 0}, // program change is not mapped
        {0, 0, 131, kResultFalse, 0},     {0, 0, 32767, kResultFalse, 0},
    };
    Rig<ControllerBase> rig;
    for (const auto& c : cases)
        expectMapping(rig.controller, c);
}

TEST(MidiMapping, thru_switch_off_maps_only_the_numbers_of_catch_slots)
{
    const MappingCase cases[] = {
        {0, 5, 11, kResultOk, 0x10025}, // slot 2, channel 5
        {0, 0, 11, kResultOk, 0x10020}, {0, 15, 11, kResultOk, 0x1002F},
        {0, 5, 12, kResultFalse, 0},    {0, 0, 1, kResultFalse, 0},
        {0, 0, 129, kResultFalse, 0},   {1, 5, 11, kResultFalse, 0},
        {0, 16, 11, kResultFalse, 0},   {0, -1, 11, kResultFalse, 0},
        {0, 0, -1, kResultFalse, 0}, // free slots hold -1 and never match
    };
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 11, 2)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    for (const auto& c : cases)
        expectMapping(rig.controller, c);
}

TEST(MidiMapping, two_slots_holding_one_number_answer_with_the_lower_slot)
{
    // Registered slot 4 first: the answer follows slot order, not registration order.
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 11, 4), ccRow(121, 11, 1)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    expectMapping(rig.controller, {0, 3, 11, kResultOk, 0x10013});
}

TEST(MidiMapping, a_changed_catch_number_moves_the_mapping)
{
    Rig<CatchController> rig(std::vector<ParamDef>{ccRow(120, 11, 2)});
    ASSERT_EQ(rig.initialize(), kResultOk);
    ASSERT_EQ(rig.controller->setParamNormalized(120, 40.0 / 127), kResultOk);
    expectMapping(rig.controller, {0, 1, 11, kResultFalse, 0});
    expectMapping(rig.controller, {0, 1, 40, kResultOk, 0x10021});
}

TEST(MidiMapping, query_interface_answers_the_mapping_and_refuses_a_null_out_pointer)
{
    Rig<ControllerBase> rig;
    IMidiMapping* mapping = nullptr;
    ASSERT_EQ(rig.controller->queryInterface(IMidiMapping::iid, reinterpret_cast<void**>(&mapping)),
              kResultOk);
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(static_cast<IMidiMapping*>(rig.controller.get()), mapping);
    mapping->release();
    EXPECT_EQ(rig.controller->queryInterface(IMidiMapping::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(rig.controller->queryInterface(IEditController::iid, nullptr), kInvalidArgument);

    // The SDK's interfaces stay reachable.
    for (const FUID* iid : {&IEditController::iid, &IEditController2::iid, &IUnitInfo::iid,
                            &IPluginBase::iid, &IConnectionPoint::iid, &FUnknown::iid})
    {
        void* obj = nullptr;
        EXPECT_EQ(rig.controller->queryInterface(iid->toTUID(), &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        static_cast<FUnknown*>(obj)->release();
    }
}

} // namespace
} // namespace mfk::test
