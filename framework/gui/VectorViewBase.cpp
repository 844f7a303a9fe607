#include "framework/gui/VectorViewBase.h"

#include "framework/gui/Toolkit.h"

#include "vstgui/lib/platform/platformfactory.h"
#if defined(_WIN32)
#include "vstgui/lib/platform/win32/win32factory.h"
#else
#include "vstgui/lib/platform/linux/linuxfactory.h"
#endif

#include <new>
#include <vector>

namespace mfk::gui
{
namespace
{

constexpr const char* kFallbackFamily = "Segoe UI";

bool ready = false;

// Never destroyed: the toolkit's shutdown resets it, and a host may call that from its exit
// handlers after this module's static objects are gone. Both families fit the string itself.
std::string& family()
{
    alignas(std::string) static unsigned char storage[sizeof(std::string)];
    static std::string* const kept = new (storage) std::string(kFallbackFamily);
    return *kept;
}

void setResourcePath(const VSTGUI::IPlatformFactory& factory, const std::string& path)
{
#if defined(_WIN32)
    if (const auto* win32 = factory.asWin32Factory())
        win32->setResourceBasePath(path.c_str());
#else
    if (const auto* linuxFactory = factory.asLinuxFactory())
        linuxFactory->setResourcePath(path);
#endif
}

} // namespace

void VectorViewBase::ensureToolkitInitialised(const std::string& resourceBasePath)
{
    if (ready)
        return;
    ready = true;
    const auto& factory = VSTGUI::getPlatformFactory();
    // The bundle's Fonts folder joins the enumeration once the toolkit knows where it is.
    if (!resourceBasePath.empty())
        setResourcePath(factory, resourceBasePath);
    std::vector<std::string> families;
    factory.getAllFontFamilies(
        [&](const std::string& name)
        {
            families.push_back(name);
            return true;
        });
    family() = chooseUiFontFamily(families);
}

bool VectorViewBase::fontsReady()
{
    return ready;
}

const std::string& VectorViewBase::fontFamily()
{
    return family();
}

void VectorViewBase::forgetFonts()
{
    ready = false;
    family() = kFallbackFamily;
}

} // namespace mfk::gui
