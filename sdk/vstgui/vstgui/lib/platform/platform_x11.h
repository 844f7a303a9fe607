// The X11 platform's public interfaces: the run loop a host adapter supplies, and the frame
// configuration that hands such a run loop to CFrame::open.
#pragma once

#include "../vstguibase.h"
#include "iplatformframe.h"

#include <cstdint>

namespace VSTGUI
{
namespace X11
{

// Called by the run loop when the file descriptor it was registered with can be read.
class IEventHandler
{
public:
    virtual ~IEventHandler() noexcept = default;
    virtual void onEvent() = 0;
};

// Called by the run loop each time the interval it was registered with has passed.
class ITimerHandler
{
public:
    virtual ~ITimerHandler() noexcept = default;
    virtual void onTimer() = 0;
};

// The host's event loop as the toolkit sees it. Every call and every callback happens on the
// thread that runs the loop. A handler may unregister itself or others from inside a callback;
// once unregistered it is never called again.
class IRunLoop : public virtual IReference
{
public:
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(uint64_t interval, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

// Passed to CFrame::open: the run loop that carries this frame's window events and timers.
class FrameConfig : public IPlatformFrameConfig
{
public:
    SharedPointer<IRunLoop> runLoop;
};

// Implemented by the platform frame of a frame opened on an X11 window.
class IX11Frame
{
public:
    virtual ~IX11Frame() noexcept = default;
    virtual uint32_t getX11WindowID() const = 0;
};

} // namespace X11
} // namespace VSTGUI
