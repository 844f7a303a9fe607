#include "framework/gui/Toolkit.h"

#include "framework/gui/VectorViewBase.h"
#include "platform/Platform.h"

#include "vstgui/lib/vstguiinit.h"

namespace mfk::gui
{
namespace
{

bool ready = false;

// The separator this platform writes (a Windows path still splits at '/').
char nativeSeparator()
{
    return platform::isPathSeparator('\\') ? '\\' : '/';
}

} // namespace

void initToolkit(void* moduleHandle)
{
    if (ready)
        return;
    VSTGUI::init(static_cast<VSTGUI::PlatformInstanceHandle>(moduleHandle));
    VectorViewBase::ensureToolkitInitialised(resourcesFolder(moduleHandle));
    ready = true;
}

void shutdownToolkit()
{
    if (!ready)
        return;
    VSTGUI::exit();
    VectorViewBase::forgetFonts();
    ready = false;
}

bool toolkitReady()
{
    return ready;
}

std::string resourcesFolder(void* moduleHandle)
{
    const std::string path = platform::moduleFilePath(moduleHandle);
    if (path.empty())
        return {};
    return resourcesFolderForModule(path);
}

std::string resourcesFolderForModule(const std::string& modulePath)
{
    std::string dir;
    for (size_t i = modulePath.size(); i > 0; --i)
    {
        if (platform::isPathSeparator(modulePath[i - 1]))
        {
            dir = modulePath.substr(0, i);
            break;
        }
    }
    const char sep = nativeSeparator();
    // In a bundle the module sits in Contents/<arch>/ and the resources in Contents/Resources/.
    const std::string beside = dir + ".." + sep + "Resources" + sep;
    if (platform::pathExists(beside + "Fonts"))
        return beside;
    return dir + "Resources" + sep;
}

std::string chooseUiFontFamily(const std::vector<std::string>& families)
{
    for (const auto& family : families)
        if (family == "Roboto")
            return family;
    return "Segoe UI";
}

} // namespace mfk::gui
