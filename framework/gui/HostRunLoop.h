// Presents the host's run loop (from IPlugFrame) to the toolkit's X11 back end, which carries
// window events and timers on it.
#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <vector>

namespace mfk::gui
{

class HostRunLoop final : public VSTGUI::X11::IRunLoop, public VSTGUI::AtomicReferenceCounted
{
public:
    // A null host loop refuses every registration.
    explicit HostRunLoop(Steinberg::Linux::IRunLoop* host);
    // Unregisters from the host whatever is still registered.
    ~HostRunLoop() noexcept override;

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    Steinberg::Linux::IRunLoop* hostRunLoop() const { return host.get(); }

    class EventAdapter;
    class TimerAdapter;

private:
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> host;
    std::vector<Steinberg::IPtr<EventAdapter>> events;
    std::vector<Steinberg::IPtr<TimerAdapter>> timers;
};

// A new adapter over host, as the toolkit's run loop interface.
VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> adaptHostRunLoop(Steinberg::Linux::IRunLoop* host);

} // namespace mfk::gui
