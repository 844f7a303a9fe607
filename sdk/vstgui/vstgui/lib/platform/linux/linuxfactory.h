// The Linux platform factory: fonts through fontconfig and Pango, and the resource path whose
// "Fonts" folder joins the font enumeration.
#pragma once

#include "../platformfactory.h"

#include <string>

namespace VSTGUI
{

class LinuxFactory final : public IPlatformFactory
{
public:
    uint64_t getTicks() const noexcept override;
    bool getAllFontFamilies(const FontFamilyCallback& callback) const noexcept override;
    const LinuxFactory* asLinuxFactory() const noexcept override { return this; }
    const Win32Factory* asWin32Factory() const noexcept override { return nullptr; }

    // The folder of the module's resources; the font files in its "Fonts" folder become
    // available to drawing and to getAllFontFamilies. A folder that does not exist adds none.
    void setResourcePath(const std::string& path) const noexcept;
    std::string getResourcePath() const noexcept;
};

} // namespace VSTGUI
