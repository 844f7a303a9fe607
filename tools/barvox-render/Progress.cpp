// Rate-limited progress on standard error.
#include "Progress.h"

#include "System.h"

#include <cstdio>

namespace vxm::barvox::render
{

namespace
{
constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kTerminalPeriod = std::chrono::milliseconds(100);
constexpr auto kLogPeriod = std::chrono::seconds(5);
} // namespace

Progress::Progress()
    : started(Clock::now()), lastShown(started), terminal(sys::standardErrorIsTerminal())
{
}

void Progress::update(double fraction)
{
    const auto now = Clock::now();
    if (now - started < kQuiet ||
        (shown && now - lastShown < (terminal ? kTerminalPeriod : kLogPeriod)))
        return;
    lastShown = now;
    const int percent = static_cast<int>(fraction * 100.0);
    if (terminal)
        std::fprintf(stderr, "\rbarvox-render: %3d %%", percent);
    else
        std::fprintf(stderr, "barvox-render: %d %% rendered\n", percent);
    std::fflush(stderr);
    shown = true;
}

void Progress::finish()
{
    if (shown && terminal)
        std::fputs(sys::kClearLine, stderr);
    shown = false;
}

} // namespace vxm::barvox::render
