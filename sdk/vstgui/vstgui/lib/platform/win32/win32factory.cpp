#include "win32factory.h"

#include "../../vstguiinit.h"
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
ComPtr<ID2D1Factory> d2dFactory;
ComPtr<IWICImagingFactory> wicFactory;
// Whether init's CoInitializeEx call must be balanced in exit.
bool comStarted = false;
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

ID2D1Factory* Win32Factory::getD2DFactory() const noexcept
{
    return d2dFactory.Get();
}

IDWriteFactory* Win32Factory::getDirectWriteFactory() const noexcept
{
    return DWriteFonts::factory();
}

IWICImagingFactory* Win32Factory::getWICImagingFactory() const noexcept
{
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
    // The host's UI thread normally has COM already; S_FALSE counts as a start to balance too.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted = SUCCEEDED(com);
    D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, d2dFactory.ReleaseAndGetAddressOf());
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                     IID_PPV_ARGS(wicFactory.ReleaseAndGetAddressOf()));
    DWriteFonts::start();
}

void exit()
{
    DWriteFonts::stop();
    wicFactory.Reset();
    d2dFactory.Reset();
    resourceBasePath.clear();
    moduleInstance = nullptr;
    if (comStarted)
        CoUninitialize();
    comStarted = false;
}

} // namespace VSTGUI
