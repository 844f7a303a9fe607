// The seam between CVSTGUITimer and the run loop that fires it.
#pragma once

#include <cstdint>
#include <memory>

namespace VSTGUI
{

class IPlatformTimerCallback
{
public:
    virtual ~IPlatformTimerCallback() noexcept = default;
    virtual void fire() = 0;
};

class IPlatformTimer
{
public:
    virtual ~IPlatformTimer() noexcept = default;
    virtual bool start(uint32_t periodMs) = 0;
    virtual bool stop() = 0;
};

} // namespace VSTGUI
