// Progress of a long render on standard error: shown only once a render has taken a second,
// redrawn in place at most ten times a second on a terminal, else a line every five seconds.
#pragma once

#include <chrono>

namespace vxm::barvox::render
{

class Progress
{
public:
    Progress();
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(double fraction);
    // Clears the terminal line, if one was drawn.
    void finish();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point started;
    Clock::time_point lastShown;
    bool terminal;
    bool shown = false;
};

} // namespace vxm::barvox::render
