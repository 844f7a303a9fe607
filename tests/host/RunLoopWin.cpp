#include "host/RunLoop.h"

#include <windows.h>

namespace mfk::host
{

void RunLoop::advance(Steinberg::uint64 ms)
{
    // Win32 timers fire a few milliseconds late; the margin keeps one due at ms inside.
    const ULONGLONG end = GetTickCount64() + ms + 15;
    for (;;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

} // namespace mfk::host
