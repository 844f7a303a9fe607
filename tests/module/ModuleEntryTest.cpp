// The entry points linked straight into the test, where the toolkit's state and the stored
// module handle can be seen: the first load starts the toolkit, only the last unload stops it.
#include "framework/core/ModuleHandle.h"
#include "framework/gui/Toolkit.h"

#include <gtest/gtest.h>

extern "C"
{
    bool InitDll();
    bool ExitDll();
    bool ModuleEntry(void*);
    bool ModuleExit();
}

namespace
{

enum class Call
{
    Init,
    Exit,
    Entry,
    Leave
};

struct Step
{
    Call call;
    bool result;
    bool toolkitReady;
};

bool run(Call call)
{
    static int handle = 0;
    switch (call)
    {
    case Call::Init:
        return InitDll();
    case Call::Exit:
        return ExitDll();
    case Call::Entry:
        return ModuleEntry(&handle);
    case Call::Leave:
        return ModuleExit();
    }
    return false;
}

} // namespace

TEST(ModuleEntry, toolkitRunsFromTheFirstLoadToTheMatchingLastUnload)
{
    const Step steps[] = {
        {Call::Init, true, true},    // 1: starts the toolkit
        {Call::Entry, true, true},   // 2: the same counter
        {Call::Init, true, true},    // 3
        {Call::Exit, true, true},    // 2
        {Call::Leave, true, true},   // 1
        {Call::Exit, true, false},   // 0: stops it
        {Call::Exit, false, false},  // -1: refused
        {Call::Leave, false, false}, // -2: refused
        {Call::Init, true, false},   // -1
        {Call::Entry, true, false},  // 0
        {Call::Init, true, true},    // 1: starts it again
        {Call::Exit, true, false},   // 0
    };
    ASSERT_FALSE(mfk::gui::toolkitReady());
    int n = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(n++);
        EXPECT_EQ(run(s.call), s.result);
        EXPECT_EQ(mfk::gui::toolkitReady(), s.toolkitReady);
    }
}

TEST(ModuleEntry, moduleEntryStoresTheHandle)
{
    int handle = 0;
    ASSERT_TRUE(ModuleEntry(&handle));
    EXPECT_EQ(mfk::moduleHandle(), &handle);
    EXPECT_TRUE(ModuleExit());
}
