// The entries of a component's saved state, read back with the framework's own reader.
#pragma once

#include "framework/core/ProcessorState.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"

#include <gtest/gtest.h>

#include <vector>

namespace mfk::test
{

inline std::vector<StateEntry> savedEntries(Steinberg::Vst::IComponent* component)
{
    Steinberg::MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), Steinberg::kResultOk);
    stream.seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
    std::vector<StateEntry> entries(kStateApplyLimit);
    const StateReadResult read = readState(&stream, entries.data(), entries.size());
    EXPECT_TRUE(read.valid);
    entries.resize(read.count);
    return entries;
}

} // namespace mfk::test
