// A repeating timer on the UI thread that calls a function or notifies an object.
#pragma once

#include "platform/iplatformtimer.h"
#include "vstguibase.h"

#include <functional>
#include <memory>

namespace VSTGUI
{

class CVSTGUITimer : public CBaseObject, private IPlatformTimerCallback
{
public:
    using CallbackFunc = std::function<void(CVSTGUITimer*)>;

    // Notifies timerObject with kMsgTimer on every tick.
    CVSTGUITimer(CBaseObject* timerObject, uint32_t fireTime = 100, bool doStart = false);
    CVSTGUITimer(const CallbackFunc& callback, uint32_t fireTime = 100, bool doStart = true);
    CVSTGUITimer(CallbackFunc&& callback, uint32_t fireTime = 100, bool doStart = true);
    CVSTGUITimer(const CVSTGUITimer&) = delete;
    CVSTGUITimer& operator=(const CVSTGUITimer&) = delete;

    virtual bool start();
    virtual bool stop();
    // Restarts a running timer with the new period.
    bool setFireTime(uint32_t newFireTime);
    uint32_t getFireTime() const { return fireTime; }

    static constexpr IdStringPtr kMsgTimer = "timer fired";

protected:
    ~CVSTGUITimer() noexcept override;

private:
    void fire() override;

    uint32_t fireTime;
    CBaseObject* timerObject = nullptr;
    CallbackFunc callbackFunc;
    std::unique_ptr<IPlatformTimer> platformTimer;
};

} // namespace VSTGUI
