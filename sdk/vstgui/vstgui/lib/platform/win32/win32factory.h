// The Windows platform factory: fonts through DirectWrite, the resource base path whose "Fonts"
// folder joins the font enumeration (private to this process), and the COM factories the
// Direct2D back end draws with.
#pragma once

#include "../../cstring.h"
#include "../platformfactory.h"

#include <string>
#include <vector>

struct ID2D1Factory;
struct IDWriteFactory;
struct IWICImagingFactory;

namespace VSTGUI
{

class Win32Factory final : public IPlatformFactory
{
public:
    uint64_t getTicks() const noexcept override;
    // The system's families, then those of the resource fonts that the system lacks.
    bool getAllFontFamilies(const FontFamilyCallback& callback) const noexcept override;
    const LinuxFactory* asLinuxFactory() const noexcept override { return nullptr; }
    const Win32Factory* asWin32Factory() const noexcept override { return this; }

    // The module handle given to init.
    PlatformInstanceHandle getInstance() const noexcept;
    // The folder of the module's resources; a missing trailing backslash is added. The font
    // files in its "Fonts" folder become a private font collection of this process.
    void setResourceBasePath(const UTF8String& path) const noexcept;
    // Empty until a path was set.
    std::string getResourceBasePath() const noexcept;

    // Not part of VSTGUI: the families of the resource fonts alone.
    std::vector<std::string> getResourceFontFamilies() const;

    // Null before init and after exit.
    ID2D1Factory* getD2DFactory() const noexcept;
    IDWriteFactory* getDirectWriteFactory() const noexcept;
    IWICImagingFactory* getWICImagingFactory() const noexcept;
};

} // namespace VSTGUI
