// The product's controller and processor, connected as a host connects them, for tests of the
// roads between the two.
#pragma once

#include "ControllerTestSupport.h"

#include "processor/ProcessorHarness.h"
#include "product/BarvoxController.h"

#include <gtest/gtest.h>

namespace mfk::test
{

struct BarvoxPair
{
    BarvoxPair() : processor(newBarvox())
    {
        EXPECT_EQ(controller.initialize(), Steinberg::kResultOk);
        host::connect(controller.controller, processor.connection);
        processor.run(); // the indicators of setActive
    }
    ~BarvoxPair() { host::disconnect(controller.controller, processor.connection); }

    vxm::barvox::BarvoxController& c() { return *controller.controller; }

    // Controller number on MIDI channel index channel at value, at offset of the next block.
    void controllerIn(Steinberg::int32 offset, Steinberg::uint32 number, Steinberg::uint32 channel,
                      int value)
    {
        processor.block.inParams.add(thru(number, channel), offset, value / 127.0);
    }

    // The edits that reached the host, as the parameter changes of the next block.
    void deliverHostEdits()
    {
        for (const host::ComponentHandler::Call& call : controller.handler.calls)
            if (call.kind == host::ComponentHandler::Call::Perform)
                processor.block.inParams.add(call.id, 0, call.value);
        controller.handler.calls.clear();
    }

    Rig<vxm::barvox::BarvoxController> controller;
    BarvoxHarness processor;
};

} // namespace mfk::test
