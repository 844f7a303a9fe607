// The seam between a CFrame and what shows it: an X11 child window or an off-screen image.
#pragma once

#include "../crect.h"

#include <cstdint>
#include <memory>

namespace VSTGUI
{

class CDrawContext;
struct Event;

// Implemented by CFrame; called by its platform frame on the UI thread.
class IPlatformFrameCallback
{
public:
    virtual ~IPlatformFrameCallback() noexcept = default;
    // Draws the frame's views. context is new for this call and has no zoom applied; dirty is
    // in device pixels. The frame applies its own zoom.
    virtual void platformDrawRect(CDrawContext* context, const CRect& dirty) = 0;
    // An input event with positions in device pixels; the frame divides them by its zoom.
    virtual void platformOnEvent(Event& event) = 0;
    // The keyboard focus came to (true) or left (false) the frame's window.
    virtual void platformOnActivate(bool /*state*/) {}
    // The top-level window around the frame became active (true) or inactive (false).
    virtual void platformOnWindowActivate(bool /*state*/) {}
};

// Extra data for CFrame::open, specific to one platform (X11::FrameConfig on Linux).
class IPlatformFrameConfig
{
public:
    virtual ~IPlatformFrameConfig() noexcept = default;
};

// A window or image that shows one frame. Sizes and rectangles are in device pixels.
class IPlatformFrame
{
public:
    virtual ~IPlatformFrame() noexcept = default;
    virtual void setSize(const CRect& pixels) = 0;
    virtual void invalidRect(const CRect& pixels) = 0;
};

} // namespace VSTGUI
