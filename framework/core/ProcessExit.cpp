#include "framework/core/ProcessExit.h"

namespace mfk
{

namespace
{

// A plain flag: still readable after the runtime destroyed everything around it.
bool exiting = false;

struct ExitWatch
{
    ~ExitWatch() { exiting = true; }
};

} // namespace

void watchProcessExit() noexcept
{
    static ExitWatch watch;
}

bool processExiting() noexcept
{
    return exiting;
}

} // namespace mfk
