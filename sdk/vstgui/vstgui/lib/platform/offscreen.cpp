#include "offscreen.h"

#include "../cdrawcontext.h"
#include "../cframe.h"
#include "common/frameimpl.h"

#if defined(_WIN32)
#include "win32/d2dimage.h"
#else
#include <cairo.h>
#endif

#include <cmath>

namespace VSTGUI
{
namespace Offscreen
{

namespace
{
int windowlessDepth = 0;

// Next code point of utf8 from i (which moves on); malformed bytes count as themselves.
char32_t nextCodePoint(const std::string& s, size_t& i)
{
    const auto c = static_cast<unsigned char>(s[i++]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : extra == 1 ? (c & 0x1F) : c;
    while (extra-- > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

} // namespace

WindowlessScope::WindowlessScope()
{
    ++windowlessDepth;
}
WindowlessScope::~WindowlessScope() noexcept
{
    --windowlessDepth;
}
bool windowless()
{
    return windowlessDepth > 0;
}

struct OffscreenFrame::Impl
{
    SharedPointer<CFrame> frame;
#if defined(_WIN32)
    Win32::Image image;
    cairo_surface_t* surface = nullptr; // no Cairo here
#else
    cairo_surface_t* surface = nullptr;

    ~Impl()
    {
        if (surface)
            cairo_surface_destroy(surface);
    }
#endif
    bool live() const
    {
        return frame && frame->getPlatformFrame();
    }
};

OffscreenFrame::OffscreenFrame(CFrame* frame) : pImpl(std::make_unique<Impl>())
{
    pImpl->frame = frame;
    if (frame && !frame->getPlatformFrame())
        frame->openWith(std::make_unique<OffscreenPlatformFrame>(frame->getViewSize()));
}

OffscreenFrame::~OffscreenFrame() noexcept = default;

CFrame* OffscreenFrame::getFrame() const
{
    return pImpl->frame;
}

bool OffscreenFrame::isOpen() const
{
    return pImpl->live();
}

#if defined(_WIN32)
bool OffscreenFrame::render()
{
    if (!pImpl->frame)
        return false;
    CRect size;
    pImpl->frame->getSize(size);
    const int w = static_cast<int>(std::ceil(size.getWidth()));
    const int h = static_cast<int>(std::ceil(size.getHeight()));
    if (w <= 0 || h <= 0)
        return false;
    CFrame* frame = pImpl->frame;
    if (!Win32::renderImage(
            w, h,
            [&](CDrawContext& context) { frame->platformDrawRect(&context, CRect(0., 0., w, h)); },
            pImpl->image))
        return false;
    if (auto* off = pImpl->frame->impl().offscreen())
        off->takeDirty();
    return true;
}

bool OffscreenFrame::renderInvalid()
{
    if (!pImpl->frame)
        return false;
    CRect size;
    pImpl->frame->getSize(size);
    auto* off = pImpl->frame->impl().offscreen();
    if (!off || pImpl->image.pixels.empty() ||
        width() != static_cast<int>(std::ceil(size.getWidth())) ||
        height() != static_cast<int>(std::ceil(size.getHeight())))
        return render();
    CRect dirty = off->takeDirty();
    dirty = CRect(std::floor(dirty.left), std::floor(dirty.top), std::ceil(dirty.right),
                  std::ceil(dirty.bottom));
    dirty.bound(CRect(0., 0., width(), height()));
    if (dirty.isEmpty())
        return true;
    CFrame* frame = pImpl->frame;
    return Win32::renderImage(
        width(), height(), [&](CDrawContext& context) { frame->platformDrawRect(&context, dirty); },
        pImpl->image, &dirty);
}

int OffscreenFrame::width() const
{
    return pImpl->image.width;
}

int OffscreenFrame::height() const
{
    return pImpl->image.height;
}

#else
namespace
{

// Draws the frame's area into surface, from transparent black, clipped to the whole pixels it
// touches.
void paint(CFrame& frame, cairo_surface_t* surface, const CRect& area)
{
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    CRect pixels(std::floor(area.left), std::floor(area.top), std::ceil(area.right),
                 std::ceil(area.bottom));
    pixels.bound(CRect(0., 0., w, h));
    if (pixels.isEmpty())
        return;
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, pixels.left, pixels.top, pixels.getWidth(), pixels.getHeight());
    cairo_fill(cr);
    cairo_destroy(cr);
    {
        auto context = owned(new CDrawContext(surface, CRect(0., 0., w, h)));
        frame.platformDrawRect(context, pixels);
    }
    cairo_surface_flush(surface);
}

} // namespace

bool OffscreenFrame::render()
{
    if (!pImpl->frame)
        return false;
    CRect size;
    pImpl->frame->getSize(size);
    const int w = static_cast<int>(std::ceil(size.getWidth()));
    const int h = static_cast<int>(std::ceil(size.getHeight()));
    if (w <= 0 || h <= 0)
        return false;
    // The image is kept for the next render of the same size: a new one costs more than
    // clearing it.
    if (!pImpl->surface || width() != w || height() != h)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        {
            cairo_surface_destroy(surface);
            return false;
        }
        if (pImpl->surface)
            cairo_surface_destroy(pImpl->surface);
        pImpl->surface = surface;
    }
    paint(*pImpl->frame, pImpl->surface, CRect(0., 0., w, h));
    if (auto* off = pImpl->frame->impl().offscreen())
        off->takeDirty();
    return true;
}

bool OffscreenFrame::renderInvalid()
{
    if (!pImpl->frame)
        return false;
    CRect size;
    pImpl->frame->getSize(size);
    auto* off = pImpl->frame->impl().offscreen();
    if (!off || !pImpl->surface || width() != static_cast<int>(std::ceil(size.getWidth())) ||
        height() != static_cast<int>(std::ceil(size.getHeight())))
        return render();
    const CRect dirty = off->takeDirty();
    if (!dirty.isEmpty())
        paint(*pImpl->frame, pImpl->surface, dirty);
    return true;
}

int OffscreenFrame::width() const
{
    return pImpl->surface ? cairo_image_surface_get_width(pImpl->surface) : 0;
}

int OffscreenFrame::height() const
{
    return pImpl->surface ? cairo_image_surface_get_height(pImpl->surface) : 0;
}

#endif

CColor OffscreenFrame::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width() || y >= height())
        return CColor(0, 0, 0, 0);
#if defined(_WIN32)
    const auto* data = reinterpret_cast<const unsigned char*>(pImpl->image.pixels.data());
    const int stride = width() * 4;
#else
    const unsigned char* data = cairo_image_surface_get_data(pImpl->surface);
    const int stride = cairo_image_surface_get_stride(pImpl->surface);
#endif
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    const uint32_t p = row[x];
    const uint8_t a = static_cast<uint8_t>(p >> 24);
    if (a == 0)
        return CColor(0, 0, 0, 0);
    // Both back ends keep premultiplied alpha.
    auto un = [a](uint32_t c)
    { return static_cast<uint8_t>(std::min(255u, (c * 255u + a / 2u) / a)); };
    return CColor(un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a);
}

CColor OffscreenFrame::pixelAt(const CPoint& framePoint) const
{
    const CPoint p = toPixels(framePoint);
    return pixel(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

bool OffscreenFrame::writePNG(const std::string& path) const
{
#if defined(_WIN32)
    return Win32::writePNG(pImpl->image, path);
#else
    if (!pImpl->surface || path.empty())
        return false;
    return cairo_surface_write_to_png(pImpl->surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
#endif
}

cairo_surface_t* OffscreenFrame::getSurface() const
{
    return pImpl->surface;
}

CRect OffscreenFrame::getDirtyRect() const
{
    if (!pImpl->live())
        return CRect();
    auto* off = pImpl->frame->impl().offscreen();
    return off ? off->getDirty() : CRect();
}

void OffscreenFrame::dispatch(Event& event)
{
    if (pImpl->live())
        pImpl->frame->platformOnEvent(event);
}

CPoint OffscreenFrame::toPixels(const CPoint& framePoint) const
{
    const double zoom = pImpl->frame ? pImpl->frame->getZoom() : 1.;
    return CPoint(framePoint.x * zoom, framePoint.y * zoom);
}

bool OffscreenFrame::mouseDown(const CPoint& where, MouseButton button, Modifiers modifiers,
                               uint32_t clickCount)
{
    MouseDownEvent e(where, button);
    e.modifiers = modifiers;
    e.clickCount = clickCount;
    dispatch(e);
    return e.consumed;
}

bool OffscreenFrame::mouseMove(const CPoint& where, MouseEventButtonState buttons)
{
    MouseMoveEvent e(where, buttons);
    dispatch(e);
    return e.consumed;
}

bool OffscreenFrame::mouseUp(const CPoint& where, MouseButton button)
{
    MouseUpEvent e(where, button);
    dispatch(e);
    return e.consumed;
}

void OffscreenFrame::click(const CPoint& where, MouseButton button)
{
    mouseMove(where);
    mouseDown(where, button);
    mouseUp(where, button);
}

bool OffscreenFrame::mouseCancel()
{
    MouseCancelEvent e;
    dispatch(e);
    return e.consumed;
}

bool OffscreenFrame::wheel(const CPoint& where, CCoord deltaY, CCoord deltaX)
{
    MouseWheelEvent e;
    e.mousePosition = where;
    e.deltaX = deltaX;
    e.deltaY = deltaY;
    dispatch(e);
    return e.consumed;
}

bool OffscreenFrame::keyDown(VirtualKey virt, char32_t character, Modifiers modifiers,
                             bool isRepeat)
{
    KeyboardEvent e(EventType::KeyDown);
    e.virt = virt;
    e.character = character;
    e.modifiers = modifiers;
    e.isRepeat = isRepeat;
    dispatch(e);
    return e.consumed;
}

bool OffscreenFrame::key(VirtualKey virt, char32_t character, Modifiers modifiers, bool isRepeat)
{
    const bool consumed = keyDown(virt, character, modifiers, isRepeat);
    KeyboardEvent up(EventType::KeyUp);
    up.virt = virt;
    up.character = character;
    up.modifiers = modifiers;
    dispatch(up);
    return consumed;
}

void OffscreenFrame::type(const std::string& utf8)
{
    size_t i = 0;
    while (i < utf8.size())
        key(VirtualKey::None, nextCodePoint(utf8, i));
}

} // namespace Offscreen
} // namespace VSTGUI
