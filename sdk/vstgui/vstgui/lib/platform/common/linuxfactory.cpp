#include "../linux/linuxfactory.h"

#include "cairotext.h"

#include <chrono>

namespace VSTGUI
{

namespace
{
std::string resourcePath;
}

uint64_t LinuxFactory::getTicks() const noexcept
{
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool LinuxFactory::getAllFontFamilies(const FontFamilyCallback& callback) const noexcept
{
    if (!callback)
        return false;
    try
    {
        return CairoText::forEachFamily([&](const std::string& name) { return callback(name); });
    }
    catch (...)
    {
        return false;
    }
}

void LinuxFactory::setResourcePath(const std::string& path) const noexcept
{
    try
    {
        resourcePath = path;
        if (!resourcePath.empty() && resourcePath.back() != '/')
            resourcePath += '/';
        if (!resourcePath.empty())
            CairoText::addFontFolder(resourcePath + "Fonts");
    }
    catch (...)
    {
    }
}

std::string LinuxFactory::getResourcePath() const noexcept
{
    try
    {
        return resourcePath;
    }
    catch (...)
    {
        return {};
    }
}

const IPlatformFactory& getPlatformFactory()
{
    static const LinuxFactory factory;
    return factory;
}

} // namespace VSTGUI
