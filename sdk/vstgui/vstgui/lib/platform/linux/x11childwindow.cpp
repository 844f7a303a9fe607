// The X11 child window. Invalidations and exposes only collect a dirty area; the connection asks
// for the paint once the event queue is drained, so a burst of them draws once.
#include "x11childwindow.h"
#include "x11backend.h"
#include "x11platform.h"

#include "../../cdrawcontext.h"
#include "../../events.h"

#include <cairo/cairo-xcb.h>
#include <cairo/cairo.h>
#include <cmath>
#include <cstdlib>

namespace VSTGUI
{
namespace X11
{
namespace
{

constexpr uint32_t kDoubleClickMs = 400;
constexpr CCoord kDoubleClickDistance = 4;
constexpr uint32_t kEventMask = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                XCB_EVENT_MASK_LEAVE_WINDOW | XCB_EVENT_MASK_KEY_PRESS |
                                XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;

// X forbids windows of zero size, and sizes beyond 16 bits.
int clampSize(CCoord value)
{
    return static_cast<int>(std::clamp(std::lround(value), 1L, 32767L));
}

struct ButtonEntry
{
    uint8_t button;
    MouseButton mouse;
    uint16_t heldMask;
};

constexpr ButtonEntry kButtons[] = {
    {1, MouseButton::Left, XCB_BUTTON_MASK_1},
    {2, MouseButton::Middle, XCB_BUTTON_MASK_2},
    {3, MouseButton::Right, XCB_BUTTON_MASK_3},
    {8, MouseButton::Fourth, 0},
    {9, MouseButton::Fifth, 0},
};

// Buttons 4 to 7 are the wheel's steps: up, down, left, right. Up and left are positive, as
// on the other platforms.
struct WheelEntry
{
    uint8_t button;
    CCoord deltaX;
    CCoord deltaY;
};

constexpr WheelEntry kWheel[] = {
    {4, 0, 1},
    {5, 0, -1},
    {6, 1, 0},
    {7, -1, 0},
};

// The XEmbed protocol: the version and flags the window announces (not mapped by the
// embedder: it maps itself), and the embedder's messages it answers.
constexpr uint32_t kXEmbedInfo[] = {1, 0};
enum XEmbedMessage : uint32_t
{
    kEmbeddedNotify = 0,
    kWindowActivate = 1,
    kWindowDeactivate = 2,
    kFocusIn = 4,
    kFocusOut = 5,
};

MouseEventButtonState heldButtons(uint16_t state)
{
    MouseEventButtonState buttons;
    for (const ButtonEntry& entry : kButtons)
        if (entry.heldMask && (state & entry.heldMask))
            buttons.add(entry.mouse);
    return buttons;
}

} // namespace

std::unique_ptr<ChildWindow> ChildWindow::open(uint32_t parentId, const CRect& pixels,
                                               IPlatformFrameCallback& callback,
                                               const SharedPointer<IRunLoop>& loop,
                                               bool usesHostLoop)
{
    if (parentId == 0)
        return nullptr;
    auto connection = Connection::acquire(loop);
    if (!connection)
        return nullptr;
    xcb_connection_t* c = connection->xcb();

    // An error passed back here, not left in the event queue.
    xcb_generic_error_t* error = nullptr;
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, parentId), &error);
    std::free(error);
    if (!geometry)
        return nullptr;
    const xcb_screen_t* screen = connection->screenWithRoot(geometry->root);
    std::free(geometry);
    if (!screen)
        return nullptr;
    xcb_visualtype_t* visual = connection->visualType(*screen, screen->root_visual);
    if (!visual)
        return nullptr;

    // The screen's own visual and colormap, so the window does not depend on the parent's.
    const int width = clampSize(pixels.getWidth());
    const int height = clampSize(pixels.getHeight());
    xcb_window_t id = xcb_generate_id(c);
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, screen->black_pixel, kEventMask,
                               screen->default_colormap};
    auto cookie = xcb_create_window_checked(
        c, screen->root_depth, id, parentId, static_cast<int16_t>(std::lround(pixels.left)),
        static_cast<int16_t>(std::lround(pixels.top)), static_cast<uint16_t>(width),
        static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    // Sent with the window itself: an embedder reads it as soon as it hears of the window, and
    // some refuse a window without it.
    if (const xcb_atom_t info = connection->xembedInfoAtom())
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, info, info, 32, 2, kXEmbedInfo);
    if ((error = xcb_request_check(c, cookie)))
    {
        std::free(error);
        return nullptr;
    }

    std::unique_ptr<ChildWindow> made(new ChildWindow(connection, id, callback));
    if (!made->makeSurfaces(visual, width, height))
        return nullptr;
    if (usesHostLoop)
    {
        RunLoop::init(loop);
        made->holdsRunLoop = true;
    }
    connection->addClient(id, made.get());
    made->dirty = CRect(0, 0, width, height);
    xcb_map_window(c, id);
    xcb_flush(c);
    return made;
}

ChildWindow::ChildWindow(std::shared_ptr<Connection> connection, uint32_t window,
                         IPlatformFrameCallback& callback)
    : connection(std::move(connection)), window(window), callback(callback)
{
}

ChildWindow::~ChildWindow() noexcept
{
    {
        std::lock_guard<std::recursive_mutex> lock(connection->dispatchMutex());
        connection->removeClient(window);
        if (backBuffer)
            cairo_surface_destroy(backBuffer);
        if (surface)
        {
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
        }
        if (!destroyedByServer && connection->alive())
        {
            xcb_destroy_window(connection->xcb(), window);
            xcb_flush(connection->xcb());
        }
    }
    if (holdsRunLoop)
        RunLoop::exit();
}

bool ChildWindow::makeSurfaces(void* visualType, int w, int h)
{
    surface = cairo_xcb_surface_create(connection->xcb(), window,
                                       static_cast<xcb_visualtype_t*>(visualType), w, h);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        surface = nullptr;
        return false;
    }
    connection->holdCairoDevice(cairo_surface_get_device(surface));
    resizeSurfaces(w, h);
    return true;
}

void ChildWindow::resizeSurfaces(int w, int h)
{
    width = w;
    height = h;
    cairo_xcb_surface_set_size(surface, w, h);
    // The back buffer lives on the server beside the window; it keeps what was drawn, so only
    // the dirty part is painted again.
    cairo_surface_t* buffer = cairo_surface_create_similar(surface, CAIRO_CONTENT_COLOR, w, h);
    if (backBuffer)
    {
        cairo_t* cr = cairo_create(buffer);
        cairo_set_source_surface(cr, backBuffer, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(backBuffer);
    }
    backBuffer = buffer;
}

bool ChildWindow::canDraw() const
{
    return surface && !destroyedByServer && connection->alive();
}

void ChildWindow::setSize(const CRect& pixels)
{
    std::lock_guard<std::recursive_mutex> lock(connection->dispatchMutex());
    if (!canDraw())
        return;
    const int w = clampSize(pixels.getWidth());
    const int h = clampSize(pixels.getHeight());
    const uint32_t values[] = {static_cast<uint32_t>(std::lround(pixels.left)),
                               static_cast<uint32_t>(std::lround(pixels.top)),
                               static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
    xcb_configure_window(connection->xcb(), window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    if (w != width || h != height)
        resizeSurfaces(w, h);
    invalidRect(CRect(0, 0, w, h));
}

void ChildWindow::addDirty(const CRect& pixels)
{
    CRect area(std::floor(pixels.left), std::floor(pixels.top), std::ceil(pixels.right),
               std::ceil(pixels.bottom));
    area.bound(CRect(0, 0, width, height));
    if (area.isEmpty())
        return;
    if (dirty.isEmpty())
        dirty = area;
    else
        dirty.unite(area);
}

void ChildWindow::invalidRect(const CRect& pixels)
{
    std::lock_guard<std::recursive_mutex> lock(connection->dispatchMutex());
    if (!canDraw())
        return;
    const bool wasClean = dirty.isEmpty();
    addDirty(pixels);
    // The first invalidation since the last paint sends the window an empty message, which
    // wakes the run loop; later ones only grow the area that paint will cover. An expose would
    // wake it too, but it arrives as dirty area of its own and repaints what a wake-up for
    // another reason may already have painted.
    if (!wasClean || dirty.isEmpty())
        return;
    xcb_client_message_event_t wake = {};
    wake.response_type = XCB_CLIENT_MESSAGE;
    wake.format = 32;
    wake.window = window;
    wake.type = XCB_ATOM_NONE;
    xcb_send_event(connection->xcb(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&wake));
    xcb_flush(connection->xcb());
}

void ChildWindow::paintDirty()
{
    if (dirty.isEmpty() || !canDraw() || !backBuffer)
        return;
    const CRect area = dirty;
    dirty = CRect();
    std::weak_ptr<char> alive = lifetime;
    {
        auto context = makeOwned<CDrawContext>(backBuffer, CRect(0, 0, width, height));
        callback.platformDrawRect(context, area);
    }
    if (alive.expired())
        return;
    cairo_surface_flush(backBuffer);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, backBuffer, 0, 0);
    cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

void ChildWindow::handleEvent(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f)
    {
    case XCB_EXPOSE:
    {
        auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
        addDirty(CRect(e.x, e.y, e.x + e.width, e.y + e.height));
        break;
    }
    case XCB_CONFIGURE_NOTIFY:
    {
        auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (canDraw() && (e.width != width || e.height != height))
        {
            resizeSurfaces(e.width, e.height);
            addDirty(CRect(0, 0, width, height));
        }
        break;
    }
    case XCB_DESTROY_NOTIFY:
        // The host destroyed its window, and ours with it.
        destroyedByServer = true;
        dirty = CRect();
        break;
    case XCB_BUTTON_PRESS:
        onButton(reinterpret_cast<const xcb_button_press_event_t&>(event), true);
        break;
    case XCB_BUTTON_RELEASE:
        onButton(reinterpret_cast<const xcb_button_press_event_t&>(event), false);
        break;
    case XCB_MOTION_NOTIFY:
    {
        auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        MouseMoveEvent move(CPoint(e.event_x, e.event_y), heldButtons(e.state));
        move.modifiers = Keyboard::modifiersOf(e.state);
        move.timestamp = e.time;
        callback.platformOnEvent(move);
        break;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY:
    {
        auto& e = reinterpret_cast<const xcb_enter_notify_event_t&>(event);
        // Grabs move the pointer's owner, not the pointer.
        if (e.mode != XCB_NOTIFY_MODE_NORMAL)
            break;
        CPoint where(e.event_x, e.event_y);
        Modifiers modifiers = Keyboard::modifiersOf(e.state);
        if ((event.response_type & 0x7f) == XCB_ENTER_NOTIFY)
        {
            MouseEnterEvent enter(where, heldButtons(e.state), modifiers);
            enter.timestamp = e.time;
            callback.platformOnEvent(enter);
        }
        else
        {
            MouseExitEvent exit(where, heldButtons(e.state), modifiers);
            exit.timestamp = e.time;
            callback.platformOnEvent(exit);
        }
        break;
    }
    case XCB_KEY_PRESS:
        onKey(reinterpret_cast<const xcb_key_press_event_t&>(event), true);
        break;
    case XCB_KEY_RELEASE:
        onKey(reinterpret_cast<const xcb_key_press_event_t&>(event), false);
        break;
    case XCB_CLIENT_MESSAGE:
        onClientMessage(reinterpret_cast<const xcb_client_message_event_t&>(event));
        break;
    default:
        break;
    }
}

void ChildWindow::onClientMessage(const xcb_client_message_event_t& e)
{
    const xcb_atom_t xembed = connection->xembedAtom();
    if (!xembed || e.type != xembed || e.format != 32)
        return;
    switch (e.data.data32[1])
    {
    case kEmbeddedNotify:
        // The embedder has taken the window in: it is shown (it maps itself when it opens, so
        // this only matters to an embedder that unmapped it meanwhile).
        if (!destroyedByServer)
            xcb_map_window(connection->xcb(), window);
        break;
    case kWindowActivate:
    case kWindowDeactivate:
        callback.platformOnWindowActivate(e.data.data32[1] == kWindowActivate);
        break;
    case kFocusIn:
    case kFocusOut:
        callback.platformOnActivate(e.data.data32[1] == kFocusIn);
        break;
    default:
        break;
    }
}

// Each branch ends with the callback: the frame may close this window from inside it.
void ChildWindow::onButton(const xcb_button_press_event_t& e, bool pressed)
{
    const CPoint where(e.event_x, e.event_y);
    const Modifiers modifiers = Keyboard::modifiersOf(e.state);

    for (const WheelEntry& wheel : kWheel)
    {
        if (wheel.button != e.detail)
            continue;
        if (!pressed)
            return;
        MouseWheelEvent scroll;
        scroll.mousePosition = where;
        scroll.modifiers = modifiers;
        scroll.deltaX = wheel.deltaX;
        scroll.deltaY = wheel.deltaY;
        scroll.timestamp = e.time;
        callback.platformOnEvent(scroll);
        return;
    }

    const ButtonEntry* button = nullptr;
    for (const ButtonEntry& entry : kButtons)
        if (entry.button == e.detail)
            button = &entry;
    if (!button)
        return;

    if (pressed)
    {
        const CPoint distance = where - lastClickPosition;
        const bool again = e.detail == lastClickButton &&
                           e.time - lastClickTime <= kDoubleClickMs &&
                           std::abs(distance.x) <= kDoubleClickDistance &&
                           std::abs(distance.y) <= kDoubleClickDistance;
        clickCount = again ? clickCount + 1 : 1;
        lastClickButton = e.detail;
        lastClickTime = e.time;
        lastClickPosition = where;
        // Keys go to the window the user last clicked, as text fields and key stepping expect;
        // with the keys the frame is active again, whatever an embedder said before.
        xcb_set_input_focus(connection->xcb(), XCB_INPUT_FOCUS_PARENT, window, e.time);
        std::weak_ptr<char> alive = lifetime;
        callback.platformOnActivate(true);
        if (alive.expired())
            return;

        MouseDownEvent down(where, MouseEventButtonState(button->mouse));
        down.modifiers = modifiers;
        down.clickCount = clickCount;
        down.timestamp = e.time;
        callback.platformOnEvent(down);
    }
    else
    {
        MouseUpEvent up(where, MouseEventButtonState(button->mouse));
        up.modifiers = modifiers;
        up.clickCount = clickCount;
        up.timestamp = e.time;
        callback.platformOnEvent(up);
    }
}

void ChildWindow::onKey(const xcb_key_press_event_t& e, bool pressed)
{
    TranslatedKey key = connection->keyboard().translate(e.detail, e.state);
    KeyboardEvent event(pressed ? EventType::KeyDown : EventType::KeyUp);
    event.virt = key.virt;
    event.character = key.character;
    event.modifiers = key.modifiers;
    event.isRepeat = pressed && keysDown.test(e.detail);
    event.timestamp = e.time;
    keysDown.set(e.detail, pressed);
    callback.platformOnEvent(event);
}

std::unique_ptr<IPlatformFrame> createWindow(uint32_t parentId, const CRect& pixels,
                                             IPlatformFrameCallback& callback,
                                             const IPlatformFrameConfig* config)
{
    auto* x11Config = dynamic_cast<const FrameConfig*>(config);
    if (x11Config && x11Config->runLoop)
        return ChildWindow::open(parentId, pixels, callback, x11Config->runLoop, true);
    return ChildWindow::open(parentId, pixels, callback, RunLoop::current(), false);
}

} // namespace X11
} // namespace VSTGUI
