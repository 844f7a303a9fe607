// The platform factory: font-family enumeration, ticks, and the platform-specific factories.
#pragma once

#include "../vstguifwd.h"
#include "platformfwd.h"

#include <cstdint>

namespace VSTGUI
{

class IPlatformFactory
{
public:
    virtual ~IPlatformFactory() noexcept = default;

    // Milliseconds of a monotonic clock.
    virtual uint64_t getTicks() const noexcept = 0;
    // Calls callback with the name of every font family the toolkit can draw with; false when
    // the platform cannot enumerate them.
    virtual bool getAllFontFamilies(const FontFamilyCallback& callback) const noexcept = 0;

    virtual const LinuxFactory* asLinuxFactory() const noexcept = 0;
    // Null here: this build has no Windows factory.
    virtual const Win32Factory* asWin32Factory() const noexcept = 0;
};

// Valid between init and exit.
const IPlatformFactory& getPlatformFactory();

} // namespace VSTGUI
