#include "cvstguitimer.h"

#if defined(_WIN32)
#include "platform/win32/win32platform.h"
#else
#include "platform/linux/x11backend.h"
#endif

namespace VSTGUI
{

CVSTGUITimer::CVSTGUITimer(CBaseObject* timerObject, uint32_t fireTime, bool doStart)
    : fireTime(fireTime), timerObject(timerObject)
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(const CallbackFunc& callback, uint32_t fireTime, bool doStart)
    : fireTime(fireTime), callbackFunc(callback)
{
    if (doStart)
        start();
}

CVSTGUITimer::CVSTGUITimer(CallbackFunc&& callback, uint32_t fireTime, bool doStart)
    : fireTime(fireTime), callbackFunc(std::move(callback))
{
    if (doStart)
        start();
}

CVSTGUITimer::~CVSTGUITimer() noexcept
{
    if (platformTimer)
        platformTimer->stop();
}

bool CVSTGUITimer::start()
{
    if (!platformTimer)
#if defined(_WIN32)
        platformTimer = Win32::createTimer(*this);
#else
        platformTimer = X11::createTimer(*this);
#endif
    return platformTimer && platformTimer->start(fireTime);
}

bool CVSTGUITimer::stop()
{
    return platformTimer && platformTimer->stop();
}

bool CVSTGUITimer::setFireTime(uint32_t newFireTime)
{
    if (newFireTime == fireTime)
        return true;
    fireTime = newFireTime;
    if (platformTimer && platformTimer->stop())
        return platformTimer->start(fireTime);
    return true;
}

void CVSTGUITimer::fire()
{
    // The callback may release the last outside reference to this timer.
    SharedPointer<CVSTGUITimer> keep(this);
    if (callbackFunc)
        callbackFunc(this);
    else if (timerObject)
        timerObject->notify(this, kMsgTimer);
}

} // namespace VSTGUI
