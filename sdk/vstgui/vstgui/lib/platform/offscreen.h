// Off-screen back end of the stand-in (not part of VSTGUI): renders any frame into an image at
// its zoom, reads pixels, writes PNG files and injects events, so editors run headless.
#pragma once

#include "../ccolor.h"
#include "../crect.h"
#include "../events.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI
{

class CFrame;

namespace Offscreen
{

// While one exists, CFrame::open shows frames off-screen instead of in an X11 window, whatever
// parent it is given (for tests of code that opens its own frame). Scopes nest.
class WindowlessScope
{
public:
    WindowlessScope();
    ~WindowlessScope() noexcept;
    WindowlessScope(const WindowlessScope&) = delete;
    WindowlessScope& operator=(const WindowlessScope&) = delete;
};
bool windowless();

class OffscreenFrame
{
public:
    // Keeps a reference to frame and opens it off-screen unless it is open already.
    explicit OffscreenFrame(CFrame* frame);
    ~OffscreenFrame() noexcept;
    OffscreenFrame(const OffscreenFrame&) = delete;
    OffscreenFrame& operator=(const OffscreenFrame&) = delete;

    CFrame* getFrame() const;
    // False when the frame could not be opened (and is not open otherwise).
    bool isOpen() const;

    // Draws the whole frame into an image of the frame's size in device pixels.
    bool render();
    // Draws only what was invalidated since the last render into the last image, as a window
    // does; a full render when there is no image of the frame's size yet (or the frame is shown
    // by a window).
    bool renderInvalid();
    int width() const;
    int height() const;
    // A pixel of the last render in device pixels; transparent black outside the image.
    CColor pixel(int x, int y) const;
    // The same at a point in the frame's own (unzoomed) coordinates.
    CColor pixelAt(const CPoint& framePoint) const;
    // Writes the last render as PNG; false when there is none or the file cannot be written.
    bool writePNG(const std::string& path) const;
    cairo_surface_t* getSurface() const;

    // What was invalidated since the last render, in device pixels (empty when nothing was, or
    // when the frame is shown by a window rather than off-screen).
    CRect getDirtyRect() const;

    // Delivers event as a window would: positions in device pixels. Ignored once the frame
    // has closed.
    void dispatch(Event& event);
    CPoint toPixels(const CPoint& framePoint) const;

    // Conveniences, positions in device pixels. Each returns whether the event was consumed.
    bool mouseDown(const CPoint& where, MouseButton button = MouseButton::Left,
                   Modifiers modifiers = {}, uint32_t clickCount = 1);
    bool mouseMove(const CPoint& where, MouseEventButtonState buttons = {});
    bool mouseUp(const CPoint& where, MouseButton button = MouseButton::Left);
    void click(const CPoint& where, MouseButton button = MouseButton::Left);
    bool mouseCancel();
    bool wheel(const CPoint& where, CCoord deltaY, CCoord deltaX = 0.);
    // A key-down then a key-up; returns whether the key-down was consumed.
    bool key(VirtualKey virt, char32_t character = 0, Modifiers modifiers = {},
             bool isRepeat = false);
    bool keyDown(VirtualKey virt, char32_t character = 0, Modifiers modifiers = {},
                 bool isRepeat = false);
    // Types each character of utf8 as one key press.
    void type(const std::string& utf8);

private:
    struct Impl;
    std::unique_ptr<Impl> pImpl;
};

} // namespace Offscreen
} // namespace VSTGUI
