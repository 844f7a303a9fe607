// Rate-limited progress on standard error.
#include "Progress.h"

#include <cstdio>
#include <unistd.h>

namespace vxm::barvox::render
{

namespace
{
constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kTerminalPeriod = std::chrono::milliseconds(100);
constexpr auto kLogPeriod = std::chrono::seconds(5);
} // namespace

Progress::Progress() : started(Clock::now()), lastShown(started), terminal(isatty(STDERR_FILENO)) {}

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
        std::fprintf(stderr, "\r\033[K");
    shown = false;
}

} // namespace vxm::barvox::render
