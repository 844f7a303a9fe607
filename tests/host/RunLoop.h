// A host run loop that tests drive by hand: it records what the plug-in registers and fires
// timers and file-descriptor handlers only when told to.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <cstddef>
#include <vector>

namespace mfk::host
{

#if defined(_WIN32)
// On Windows the toolkit's timers run on the thread's message loop; tests move it on by pumping
// that loop for real time.
class RunLoop
{
public:
    // Dispatches this thread's messages for ms milliseconds and a little more, so that a timer
    // due at ms has fired.
    void advance(Steinberg::uint64 ms);
};
#else

class RunLoop : public Steinberg::Linux::IRunLoop
{
public:
    RunLoop();
    virtual ~RunLoop() = default;

    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds)
        SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler)
        SMTG_OVERRIDE;

    // Calls every registered timer once.
    void fireTimers();
    // Moves the clock on by ms and fires each timer once per whole period that elapsed.
    void advance(Steinberg::uint64 ms);
    // Calls onFDIsSet of every registered event handler with its descriptor.
    void fireEvents();

    size_t timerCount() const { return timers.size(); }
    size_t eventHandlerCount() const { return handlers.size(); }

    struct Timer
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval period;
        Steinberg::uint64 elapsed;
    };
    struct Handler
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    // Registrations are kept without a reference: the plug-in owns its handlers and must
    // unregister them before it destroys them, as with a real host.
    std::vector<Timer> timers;
    std::vector<Handler> handlers;
    size_t timerRegistrations = 0, timerUnregistrations = 0;
    size_t handlerRegistrations = 0, handlerUnregistrations = 0;
    size_t timerCalls = 0, eventCalls = 0;

    DECLARE_FUNKNOWN_METHODS

private:
    bool timerRegistered(Steinberg::Linux::ITimerHandler* handler) const;
};

#endif

} // namespace mfk::host
