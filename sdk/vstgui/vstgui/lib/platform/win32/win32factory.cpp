#include "win32factory.h"

#include "../../vstguiinit.h"
#include "../common/immortal.h"
#include "d2dimage.h"
#include "dwritefonts.h"

#include <windows.h>

#include <d2d1.h>
#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace VSTGUI
{

namespace
{
PlatformInstanceHandle moduleInstance = nullptr;
std::string resourceBasePath;
// Released by exit(), never by the runtime: released from the DLL's detach at process exit, it
// can wait for ever (it does under Wine) for its Direct3D device's thread, which the system has
// ended already.
Immortal<ComPtr<ID2D1Factory>> keptD2D;
ComPtr<ID2D1Factory>& d2dFactory = *keptD2D;
ComPtr<IWICImagingFactory> wicFactory;
// Whether a CoInitializeEx call of ours must be balanced in exit.
bool comStarted = false;

// Set when the runtime destroys this DLL's static objects, as the loader detaches it: after
// that only a host ending the process calls in (from code of its own that outlives the DLL),
// and the threads that Direct3D-backed objects wait for when released are gone.
bool detached = false;
struct DetachWatch
{
    ~DetachWatch() { detached = true; }
} detachWatch;

void startCom()
{
    // The host's UI thread normally has COM already; S_FALSE counts as a start to balance too.
    if (!comStarted)
        comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}
} // namespace

uint64_t Win32Factory::getTicks() const noexcept
{
    return GetTickCount64();
}

bool Win32Factory::getAllFontFamilies(const FontFamilyCallback& callback) const noexcept
{
    if (!callback)
        return false;
    try
    {
        DWriteFonts::start();
        return DWriteFonts::forEachFamily(callback);
    }
    catch (...)
    {
        return false;
    }
}

PlatformInstanceHandle Win32Factory::getInstance() const noexcept
{
    return moduleInstance;
}

void Win32Factory::setResourceBasePath(const UTF8String& path) const noexcept
{
    try
    {
        resourceBasePath = path.getString();
        if (!resourceBasePath.empty() && resourceBasePath.back() != '\\')
            resourceBasePath += '\\';
        DWriteFonts::start();
        if (!resourceBasePath.empty())
            DWriteFonts::setFontFolder(DWriteFonts::toWide(resourceBasePath + "Fonts"));
    }
    catch (...)
    {
    }
}

std::string Win32Factory::getResourceBasePath() const noexcept
{
    try
    {
        return resourceBasePath;
    }
    catch (...)
    {
        return {};
    }
}

std::vector<std::string> Win32Factory::getResourceFontFamilies() const
{
    return DWriteFonts::privateFamilies();
}

// Made on first use, as the other back end needs no init before it draws either.
ID2D1Factory* Win32Factory::getD2DFactory() const noexcept
{
    if (!d2dFactory)
        D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2dFactory.ReleaseAndGetAddressOf());
    return d2dFactory.Get();
}

IDWriteFactory* Win32Factory::getDirectWriteFactory() const noexcept
{
    DWriteFonts::start();
    return DWriteFonts::factory();
}

IWICImagingFactory* Win32Factory::getWICImagingFactory() const noexcept
{
    if (!wicFactory)
    {
        startCom();
        CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                         IID_PPV_ARGS(wicFactory.ReleaseAndGetAddressOf()));
    }
    return wicFactory.Get();
}

const IPlatformFactory& getPlatformFactory()
{
    static const Win32Factory factory;
    return factory;
}

void init(PlatformInstanceHandle instance)
{
    moduleInstance = instance;
    DWriteFonts::start();
}

void exit()
{
    moduleInstance = nullptr;
    // Once detached, what the toolkit holds is left to the ending process.
    if (detached)
        return;
    Win32::releaseRenderTargets();
    DWriteFonts::stop();
    wicFactory.Reset();
    d2dFactory.Reset();
    resourceBasePath.clear();
    if (comStarted)
        CoUninitialize();
    comStarted = false;
}

} // namespace VSTGUI
