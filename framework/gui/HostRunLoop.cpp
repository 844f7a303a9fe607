#include "framework/gui/HostRunLoop.h"

#include "framework/core/ProcessExit.h"

#include <algorithm>

namespace mfk::gui
{

using namespace Steinberg;

// The host calls these; each forwards to one toolkit handler until it is unregistered.
class HostRunLoop::EventAdapter final : public Linux::IEventHandler
{
public:
    explicit EventAdapter(VSTGUI::X11::IEventHandler* handler) : handler(handler) { FUNKNOWN_CTOR }
    virtual ~EventAdapter() { FUNKNOWN_DTOR }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor /*fd*/) SMTG_OVERRIDE
    {
        // The handler may unregister itself, which drops the loop's reference to this adapter.
        IPtr<EventAdapter> keep(this);
        if (handler)
            handler->onEvent();
    }

    VSTGUI::X11::IEventHandler* handler;
    DECLARE_FUNKNOWN_METHODS
};
IMPLEMENT_FUNKNOWN_METHODS(HostRunLoop::EventAdapter, Linux::IEventHandler,
                           Linux::IEventHandler::iid)

class HostRunLoop::TimerAdapter final : public Linux::ITimerHandler
{
public:
    explicit TimerAdapter(VSTGUI::X11::ITimerHandler* handler) : handler(handler) { FUNKNOWN_CTOR }
    virtual ~TimerAdapter() { FUNKNOWN_DTOR }

    void PLUGIN_API onTimer() SMTG_OVERRIDE
    {
        IPtr<TimerAdapter> keep(this);
        if (handler)
            handler->onTimer();
    }

    VSTGUI::X11::ITimerHandler* handler;
    DECLARE_FUNKNOWN_METHODS
};
IMPLEMENT_FUNKNOWN_METHODS(HostRunLoop::TimerAdapter, Linux::ITimerHandler,
                           Linux::ITimerHandler::iid)

namespace
{

template <class List, class Handler> auto findAdapter(List& list, Handler* handler)
{
    return std::find_if(list.begin(), list.end(),
                        [&](const auto& adapter) { return adapter->handler == handler; });
}

} // namespace

HostRunLoop::HostRunLoop(Linux::IRunLoop* host) : host(host)
{
    // A host that ends with exit() may remove an open editor from its own exit handlers, after
    // the objects behind its run loop were destroyed (the SDK's editorhost does); from then on
    // nothing is handed back to the host's loop. Watched from the first adapter on, made after
    // the host made the loop it offers, so that at exit the watch goes before that loop does.
    watchProcessExit();
}

HostRunLoop::~HostRunLoop() noexcept
{
    for (auto& adapter : events)
    {
        adapter->handler = nullptr;
        if (!processExiting())
            host->unregisterEventHandler(adapter);
    }
    for (auto& adapter : timers)
    {
        adapter->handler = nullptr;
        if (!processExiting())
            host->unregisterTimer(adapter);
    }
    // Even its reference count may be gone.
    if (processExiting())
        host.take();
}

bool HostRunLoop::registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler)
{
    if (!host || !handler || findAdapter(events, handler) != events.end())
        return false;
    auto adapter = Steinberg::owned(new EventAdapter(handler));
    if (host->registerEventHandler(adapter, fd) != kResultOk)
        return false;
    events.push_back(adapter);
    return true;
}

bool HostRunLoop::unregisterEventHandler(VSTGUI::X11::IEventHandler* handler)
{
    auto it = findAdapter(events, handler);
    if (!host || it == events.end())
        return false;
    IPtr<EventAdapter> adapter = *it;
    adapter->handler = nullptr;
    events.erase(it);
    return processExiting() || host->unregisterEventHandler(adapter) == kResultOk;
}

bool HostRunLoop::registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler)
{
    if (!host || !handler || findAdapter(timers, handler) != timers.end())
        return false;
    auto adapter = Steinberg::owned(new TimerAdapter(handler));
    if (host->registerTimer(adapter, interval) != kResultOk)
        return false;
    timers.push_back(adapter);
    return true;
}

bool HostRunLoop::unregisterTimer(VSTGUI::X11::ITimerHandler* handler)
{
    auto it = findAdapter(timers, handler);
    if (!host || it == timers.end())
        return false;
    IPtr<TimerAdapter> adapter = *it;
    adapter->handler = nullptr;
    timers.erase(it);
    return processExiting() || host->unregisterTimer(adapter) == kResultOk;
}

VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> adaptHostRunLoop(Linux::IRunLoop* host)
{
    return VSTGUI::makeOwned<HostRunLoop>(host);
}

} // namespace mfk::gui
