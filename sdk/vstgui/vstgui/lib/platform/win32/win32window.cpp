#include "win32platform.h"

#include "../../cdrawcontext.h"
#include "../common/immortal.h"
#include "d2dimage.h"

#include <windows.h>
#include <windowsx.h>

#include <cmath>
#include <map>

namespace VSTGUI
{
namespace Win32
{

namespace
{

constexpr wchar_t kClassName[] = L"VSTGUIStandInFrame";

// The module that holds this code: its window class is registered there.
HINSTANCE codeModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&codeModule), &module);
    return module;
}

Modifiers currentModifiers()
{
    Modifiers m;
    if (GetKeyState(VK_SHIFT) < 0)
        m.add(ModifierKey::Shift);
    if (GetKeyState(VK_CONTROL) < 0)
        m.add(ModifierKey::Control);
    if (GetKeyState(VK_MENU) < 0)
        m.add(ModifierKey::Alt);
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0)
        m.add(ModifierKey::Super);
    return m;
}

MouseEventButtonState heldButtons(WPARAM keys)
{
    MouseEventButtonState b;
    if (keys & MK_LBUTTON)
        b.add(MouseButton::Left);
    if (keys & MK_RBUTTON)
        b.add(MouseButton::Right);
    if (keys & MK_MBUTTON)
        b.add(MouseButton::Middle);
    if (keys & MK_XBUTTON1)
        b.add(MouseButton::Fourth);
    if (keys & MK_XBUTTON2)
        b.add(MouseButton::Fifth);
    return b;
}

class Window final : public IPlatformFrame, public IWin32Frame
{
public:
    Window(IPlatformFrameCallback& callback) : callback(callback) {}
    ~Window() noexcept override
    {
        if (hwnd)
        {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            DestroyWindow(hwnd);
        }
    }

    bool open(HWND parent, const CRect& pixels)
    {
        static const ATOM atom = []
        {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof(wc);
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = &Window::proc;
            wc.hInstance = codeModule();
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.lpszClassName = kClassName;
            return RegisterClassExW(&wc);
        }();
        if (!atom && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        hwnd = CreateWindowExW(
            0, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS,
            static_cast<int>(pixels.left), static_cast<int>(pixels.top),
            static_cast<int>(pixels.getWidth()), static_cast<int>(pixels.getHeight()), parent,
            nullptr, codeModule(), nullptr);
        if (!hwnd)
            return false;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    void setSize(const CRect& pixels) override
    {
        SetWindowPos(hwnd, nullptr, static_cast<int>(pixels.left), static_cast<int>(pixels.top),
                     static_cast<int>(pixels.getWidth()), static_cast<int>(pixels.getHeight()),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    void invalidRect(const CRect& pixels) override
    {
        RECT r{static_cast<LONG>(std::floor(pixels.left)),
               static_cast<LONG>(std::floor(pixels.top)),
               static_cast<LONG>(std::ceil(pixels.right)),
               static_cast<LONG>(std::ceil(pixels.bottom))};
        InvalidateRect(hwnd, &r, FALSE);
    }
    void* getHWND() const override { return hwnd; }

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self)
        {
            LRESULT result = 0;
            if (self->handle(msg, wp, lp, result))
                return result;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    void paint()
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        const int w = client.right - client.left;
        const int h = client.bottom - client.top;
        // The frame into one image, then one copy to the window: no half-drawn states. Only
        // the invalid area is drawn again over the last image when its size still fits.
        const bool partial = image.width == w && image.height == h;
        CRect area =
            partial ? CRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom)
                    : CRect(0., 0., w, h);
        area.bound(CRect(0., 0., w, h));
        if (w > 0 && h > 0 && !area.isEmpty() &&
            renderImage(
                w, h, [&](CDrawContext& context) { callback.platformDrawRect(&context, area); },
                image, partial ? &area : nullptr))
        {
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = -h; // top-down rows
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            bi.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0,
                              static_cast<UINT>(h), image.pixels.data(), &bi, DIB_RGB_COLORS);
        }
        EndPaint(hwnd, &ps);
    }

    void mouseButton(UINT msg, WPARAM wp, LPARAM lp)
    {
        const CPoint where(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        MouseButton button = MouseButton::Left;
        bool down = true;
        uint32_t clicks = 1;
        switch (msg)
        {
        case WM_LBUTTONDBLCLK:
            clicks = 2;
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            break;
        case WM_LBUTTONUP:
            down = false;
            break;
        case WM_RBUTTONDBLCLK:
            clicks = 2;
            [[fallthrough]];
        case WM_RBUTTONDOWN:
            button = MouseButton::Right;
            break;
        case WM_RBUTTONUP:
            button = MouseButton::Right;
            down = false;
            break;
        case WM_MBUTTONDBLCLK:
            clicks = 2;
            [[fallthrough]];
        case WM_MBUTTONDOWN:
            button = MouseButton::Middle;
            break;
        case WM_MBUTTONUP:
            button = MouseButton::Middle;
            down = false;
            break;
        default:
            return;
        }
        if (down)
        {
            // Keys go to the window the user last clicked; a drag keeps its mouse outside too.
            SetFocus(hwnd);
            SetCapture(hwnd);
            clickCount = clicks;
            MouseDownEvent e(where, MouseEventButtonState(button));
            e.modifiers = currentModifiers();
            e.clickCount = clickCount;
            e.timestamp = static_cast<uint64_t>(GetMessageTime());
            callback.platformOnEvent(e);
        }
        else
        {
            if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
                ReleaseCapture();
            MouseUpEvent e(where, MouseEventButtonState(button));
            e.modifiers = currentModifiers();
            e.clickCount = clickCount;
            e.timestamp = static_cast<uint64_t>(GetMessageTime());
            callback.platformOnEvent(e);
        }
    }

    void key(WPARAM vk, LPARAM lp, bool pressed)
    {
        KeyboardEvent e(pressed ? EventType::KeyDown : EventType::KeyUp);
        const bool extended = (lp & (1 << 24)) != 0;
        e.virt = virtualKeyOf(static_cast<unsigned>(vk), extended);
        e.modifiers = currentModifiers();
        e.isRepeat = pressed && (lp & (1 << 30)) != 0;
        e.timestamp = static_cast<uint64_t>(GetMessageTime());
        if (e.virt == VirtualKey::None || e.virt == VirtualKey::Space)
        {
            BYTE state[256];
            wchar_t chars[4] = {};
            if (GetKeyboardState(state))
            {
                // Control would turn letters into control codes: the key's own character.
                state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_RCONTROL] = 0;
                const UINT scan = (static_cast<UINT>(lp) >> 16) & 0xFF;
                const int n = ToUnicode(static_cast<UINT>(vk), scan, state, chars, 4, 4);
                if (n == 1)
                    e.character = chars[0];
                else if (n == 2 && IS_HIGH_SURROGATE(chars[0]) && IS_LOW_SURROGATE(chars[1]))
                    e.character = 0x10000 + ((chars[0] - 0xD800) << 10) + (chars[1] - 0xDC00);
            }
        }
        if (e.virt == VirtualKey::None && e.character == 0)
            return; // a dead key
        callback.platformOnEvent(e);
    }

    // Each branch ends with the callback: the frame may close this window from inside it.
    bool handle(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
    {
        switch (msg)
        {
        case WM_ERASEBKGND:
            result = 1; // the frame paints every pixel
            return true;
        case WM_PAINT:
            paint();
            return true;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            mouseButton(msg, wp, lp);
            return true;
        case WM_MOUSEMOVE:
        {
            const CPoint where(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
            if (!inside)
            {
                inside = true;
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&track);
                MouseEnterEvent enter(where, heldButtons(wp), currentModifiers());
                callback.platformOnEvent(enter);
                if (!IsWindow(hwnd))
                    return true;
            }
            MouseMoveEvent move(where, heldButtons(wp));
            move.modifiers = currentModifiers();
            move.timestamp = static_cast<uint64_t>(GetMessageTime());
            callback.platformOnEvent(move);
            return true;
        }
        case WM_MOUSELEAVE:
        {
            inside = false;
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            MouseExitEvent exit(CPoint(p.x, p.y), {}, currentModifiers());
            callback.platformOnEvent(exit);
            return true;
        }
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lp) != hwnd && GetAsyncKeyState(VK_LBUTTON) < 0)
            {
                MouseCancelEvent cancel;
                callback.platformOnEvent(cancel);
            }
            return true;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
        {
            POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; // screen coordinates here
            ScreenToClient(hwnd, &p);
            const double steps = static_cast<double>(GET_WHEEL_DELTA_WPARAM(wp)) / WHEEL_DELTA;
            MouseWheelEvent wheel;
            wheel.mousePosition = CPoint(p.x, p.y);
            wheel.modifiers = currentModifiers();
            // A tilt to the right scrolls right: the same sign as the X11 back end's buttons.
            if (msg == WM_MOUSEWHEEL)
                wheel.deltaY = steps;
            else
                wheel.deltaX = -steps;
            wheel.timestamp = static_cast<uint64_t>(GetMessageTime());
            callback.platformOnEvent(wheel);
            return true;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            key(wp, lp, true);
            return true;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            key(wp, lp, false);
            return true;
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_GETDLGCODE:
            if (msg == WM_GETDLGCODE)
                result = DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
            return true; // characters came with their key-down already
        default:
            return false;
        }
    }

    IPlatformFrameCallback& callback;
    HWND hwnd = nullptr;
    Image image; // what the window shows
    uint32_t clickCount = 1;
    bool inside = false;
};

class Timer final : public IPlatformTimer
{
public:
    explicit Timer(IPlatformTimerCallback& callback) : callback(callback) {}
    ~Timer() noexcept override { stop(); }

    bool start(uint32_t periodMs) override
    {
        stop();
        id = SetTimer(nullptr, 0, periodMs > 0 ? periodMs : 1, &Timer::fired);
        if (!id)
            return false;
        timers()[id] = this;
        return true;
    }
    bool stop() override
    {
        if (!id)
            return false;
        KillTimer(nullptr, id);
        timers().erase(id);
        id = 0;
        return true;
    }

private:
    // A host may stop an editor's timers after this DLL's static objects are gone.
    static std::map<UINT_PTR, Timer*>& timers()
    {
        static Immortal<std::map<UINT_PTR, Timer*>> map;
        return *map;
    }
    static void CALLBACK fired(HWND, UINT, UINT_PTR id, DWORD)
    {
        auto it = timers().find(id);
        if (it != timers().end())
            it->second->callback.fire();
    }

    IPlatformTimerCallback& callback;
    UINT_PTR id = 0;
};

} // namespace

VirtualKey virtualKeyOf(unsigned vk, bool extended)
{
    if (vk >= VK_F1 && vk <= VK_F12)
        return static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::F1) + (vk - VK_F1));
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return static_cast<VirtualKey>(static_cast<uint32_t>(VirtualKey::NumPad0) +
                                       (vk - VK_NUMPAD0));
    switch (vk)
    {
    case VK_BACK:
        return VirtualKey::Back;
    case VK_TAB:
        return VirtualKey::Tab;
    case VK_CLEAR:
        return VirtualKey::Clear;
    case VK_RETURN:
        // The keypad's Enter is the extended Return.
        return extended ? VirtualKey::Enter : VirtualKey::Return;
    case VK_PAUSE:
        return VirtualKey::Pause;
    case VK_ESCAPE:
        return VirtualKey::Escape;
    case VK_SPACE:
        return VirtualKey::Space;
    case VK_END:
        return VirtualKey::End;
    case VK_HOME:
        return VirtualKey::Home;
    case VK_LEFT:
        return VirtualKey::Left;
    case VK_UP:
        return VirtualKey::Up;
    case VK_RIGHT:
        return VirtualKey::Right;
    case VK_DOWN:
        return VirtualKey::Down;
    case VK_PRIOR:
        return VirtualKey::PageUp;
    case VK_NEXT:
        return VirtualKey::PageDown;
    case VK_SELECT:
        return VirtualKey::Select;
    case VK_PRINT:
        return VirtualKey::Print;
    case VK_SNAPSHOT:
        return VirtualKey::Snapshot;
    case VK_INSERT:
        return VirtualKey::Insert;
    case VK_DELETE:
        return VirtualKey::Delete;
    case VK_HELP:
        return VirtualKey::Help;
    case VK_MULTIPLY:
        return VirtualKey::Multiply;
    case VK_ADD:
        return VirtualKey::Add;
    case VK_SEPARATOR:
        return VirtualKey::Separator;
    case VK_SUBTRACT:
        return VirtualKey::Subtract;
    case VK_DECIMAL:
        return VirtualKey::Decimal;
    case VK_DIVIDE:
        return VirtualKey::Divide;
    case VK_NUMLOCK:
        return VirtualKey::NumLock;
    case VK_SCROLL:
        return VirtualKey::Scroll;
    case VK_SHIFT:
        return VirtualKey::ShiftModifier;
    case VK_CONTROL:
        return VirtualKey::ControlModifier;
    case VK_MENU:
        return VirtualKey::AltModifier;
    default:
        return VirtualKey::None;
    }
}

std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback& callback)
{
    return std::make_unique<Timer>(callback);
}

std::unique_ptr<IPlatformFrame> createWindow(void* parent, const CRect& pixels,
                                             IPlatformFrameCallback& callback)
{
    if (!parent || !IsWindow(static_cast<HWND>(parent)))
        return nullptr;
    auto window = std::make_unique<Window>(callback);
    if (!window->open(static_cast<HWND>(parent), pixels))
        return nullptr;
    return window;
}

} // namespace Win32
} // namespace VSTGUI
