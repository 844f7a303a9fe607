// The module's exported entry points: the factory, the load and unload hooks with their
// counter (the first load starts the drawing toolkit, the last unload stops it), and the
// platform's entry that stores the module handle.
#include "framework/core/ModuleHandle.h"
#include "framework/gui/Toolkit.h"
#include "module/BarvoxClasses.h"

#if defined(_WIN32)
#include <windows.h>
#define VXM_EXPORT __declspec(dllexport)
#else
#define VXM_EXPORT __attribute__((visibility("default")))
#endif

namespace
{

// Changed only on the host's main thread.
int moduleCounter = 0;

bool enterModule()
{
    if (++moduleCounter == 1)
        mfk::gui::initToolkit(mfk::moduleHandle());
    return true;
}

bool leaveModule()
{
    const int counter = --moduleCounter;
    if (counter == 0)
        mfk::gui::shutdownToolkit();
    return counter >= 0;
}

} // namespace

extern "C"
{

    VXM_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
    {
        return &vxm::barvox::barvoxFactory();
    }

    VXM_EXPORT bool PLUGIN_API InitDll()
    {
        return enterModule();
    }

    VXM_EXPORT bool PLUGIN_API ExitDll()
    {
        return leaveModule();
    }

#if defined(_WIN32)
    BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
    {
        if (reason == DLL_PROCESS_ATTACH)
            mfk::setModuleHandle(instance);
        return TRUE;
    }
#else
    VXM_EXPORT bool PLUGIN_API ModuleEntry(void* sharedLibraryHandle)
    {
        mfk::setModuleHandle(sharedLibraryHandle);
        return enterModule();
    }

    VXM_EXPORT bool PLUGIN_API ModuleExit()
    {
        return leaveModule();
    }
#endif

} // extern "C"
