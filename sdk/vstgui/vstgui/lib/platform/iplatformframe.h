// The seam between a CFrame and what shows it: an X11 child window or an off-screen image.
#pragma once

#include "../crect.h"
#include "iplatformframecallback.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{

// A window or image that shows one frame. Sizes and rectangles are in device pixels.
class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() noexcept = default;
    virtual void setSize(const CRect& pixels) = 0;
    virtual void invalidRect(const CRect& pixels) = 0;
};

} // namespace VSTGUI
