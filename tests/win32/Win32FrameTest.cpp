// A CFrame opened on a real HWND under Wine (on the Xvfb display) as a host opens an editor:
// the child window shows the frame's views, and a click, a drag, a wheel turn and a key sent
// as hardware input reach the view at the frame's zoomed coordinates; timers run on the
// thread's message loop.
#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/win32/d2dimage.h"
#include "vstgui/lib/platform/win32/win32platform.h"
#include "vstgui/lib/vstguiinit.h"

#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace VSTGUI;
using namespace mfk::wintest;

constexpr CColor kViewColour(200, 60, 40);
constexpr uint32_t kViewPixel = 0xc83c28;
constexpr CColor kBackground(40, 70, 50);
constexpr uint32_t kBackgroundPixel = 0x284632;

class ProbeView : public CView
{
public:
    explicit ProbeView(const CRect& size) : CView(size) { setWantsFocus(true); }

    void draw(CDrawContext* context) override
    {
        context->setFillColor(kViewColour);
        context->drawRect(getViewSize(), kDrawFilled);
        ++draws;
        setDirty(false);
    }
    void onMouseDownEvent(MouseDownEvent& event) override
    {
        downs.push_back(event.mousePosition);
        event.consumed = true;
    }
    void onMouseMoveEvent(MouseMoveEvent& event) override
    {
        if (event.buttonState.isLeft())
            drags.push_back(event.mousePosition);
        event.consumed = true;
    }
    void onMouseUpEvent(MouseUpEvent& event) override
    {
        ups.push_back(event.mousePosition);
        event.consumed = true;
    }
    void onMouseWheelEvent(MouseWheelEvent& event) override
    {
        wheels.push_back(event.mousePosition);
        wheelDelta += event.deltaY;
        event.consumed = true;
    }
    void onKeyboardEvent(KeyboardEvent& event) override
    {
        if (event.type == EventType::KeyDown)
            typed.push_back(event.character ? event.character : U'?');
        event.consumed = true;
    }

    int draws = 0;
    std::vector<CPoint> downs, drags, ups, wheels;
    double wheelDelta = 0.;
    std::u32string typed;
};

} // namespace

TEST(Win32Frame, OpensOnAHostWindowDrawsAndTakesInputAtZoomedCoordinates)
{
    constexpr int kParentX = 60, kParentY = 50;
    HostWindow host(kParentX, kParentY, 400, 300);
    ASSERT_NE(host.hwnd, nullptr);
    VSTGUI::init(GetModuleHandleW(nullptr));

    auto* frame = new CFrame(CRect(0, 0, 200, 120), nullptr);
    frame->setBackgroundColor(kBackground);
    frame->setZoom(1.5);
    frame->setSize(300, 180);
    auto* view = new ProbeView(CRect(20, 20, 120, 80));
    frame->addView(view);

    EXPECT_FALSE(frame->open(host.hwnd, PlatformType::kX11EmbedWindowID));
    ASSERT_TRUE(frame->open(host.hwnd, PlatformType::kHWND));
    frame->setFocusView(view); // views are attached once the frame is open
    auto* win32 = dynamic_cast<Win32::IWin32Frame*>(frame->getPlatformFrame());
    ASSERT_NE(win32, nullptr);
    const HWND child = static_cast<HWND>(win32->getHWND());
    EXPECT_EQ(GetParent(child), host.hwnd);
    RECT client;
    GetClientRect(child, &client);
    EXPECT_EQ(client.right, 300);
    EXPECT_EQ(client.bottom, 180);

    ASSERT_TRUE(pumpUntil([&] { return view->draws > 0; }));
    // The view covers base units 20..120 x 20..80, device pixels 30..180 x 30..120.
    ASSERT_TRUE(pumpUntil([&] { return Capture(child).at(105, 75) == kViewPixel; }));
    const Capture shown(child);
    EXPECT_EQ(shown.at(178, 118), kViewPixel);
    EXPECT_EQ(shown.at(15, 15), kBackgroundPixel);
    EXPECT_EQ(shown.at(183, 123), kBackgroundPixel);
    EXPECT_TRUE(Win32::writePNG(shown.image, MFK_TEST_IMAGE_DIR "/win32-frame-zoom-150.png"));

    // Device pixel (60, 45) is base unit (40, 30); a drag to (90, 75) is (60, 50).
    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kParentX + 60, kParentY + 45);
    mouse(MOUSEEVENTF_LEFTDOWN);
    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kParentX + 90, kParentY + 75);
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pumpUntil([&] { return !view->ups.empty(); }));
    ASSERT_EQ(view->downs.size(), 1u);
    EXPECT_EQ(view->downs[0], CPoint(40, 30));
    ASSERT_FALSE(view->drags.empty());
    EXPECT_EQ(view->drags.back(), CPoint(60, 50));
    EXPECT_EQ(view->ups[0], CPoint(60, 50));
    EXPECT_EQ(GetFocus(), child) << "a click gives the editor the keyboard";

    key('A', true);
    key('A', false);
    key(VK_RETURN, true);
    key(VK_RETURN, false);
    ASSERT_TRUE(pumpUntil([&] { return view->typed.size() >= 2; }));
    EXPECT_EQ(view->typed, U"a?");

    // The wheel message carries screen coordinates; the view gets the zoomed client point.
    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kParentX + 75, kParentY + 60);
    mouse(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(-WHEEL_DELTA));
    ASSERT_TRUE(pumpUntil([&] { return !view->wheels.empty(); }));
    EXPECT_EQ(view->wheels[0], CPoint(50, 40));
    EXPECT_EQ(view->wheelDelta, -1.);

    // A timer of the editor fires from the message loop and outlives the frame it served.
    int ticks = 0;
    auto timer = makeOwned<CVSTGUITimer>([&](CVSTGUITimer*) { ++ticks; }, 20, true);
    frame->close();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 2; }));
    timer->stop();
    const int stopped = ticks;
    pumpUntil([] { return false; }, 100);
    EXPECT_EQ(ticks, stopped);
    timer = nullptr;
    VSTGUI::exit();
}

// The in-frame text field and option menu in a real window: typed keys reach the field, Return
// commits it, and a click on a menu row chooses it.
TEST(Win32Frame, TextFieldAndOptionMenuWorkInTheWindow)
{
    constexpr int kParentX = 60, kParentY = 50;
    HostWindow host(kParentX, kParentY, 400, 400);
    ASSERT_NE(host.hwnd, nullptr);
    VSTGUI::init(GetModuleHandleW(nullptr));
    auto* frame = new CFrame(CRect(0, 0, 300, 300), nullptr);
    frame->setBackgroundColor(kBackground);
    auto* edit = new CTextEdit(CRect(10, 10, 110, 40), nullptr, 5, "old");
    frame->addView(edit);
    ASSERT_TRUE(frame->open(host.hwnd, PlatformType::kHWND));
    const HWND child =
        static_cast<HWND>(dynamic_cast<Win32::IWin32Frame*>(frame->getPlatformFrame())->getHWND());

    // A click into the window gives it the keyboard; the field then opens on focus.
    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kParentX + 250, kParentY + 250);
    mouse(MOUSEEVENTF_LEFTDOWN);
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == child; }));
    frame->setFocusView(edit);
    ASSERT_NE(edit->getPlatformTextEdit(), nullptr);
    for (WORD vk : {WORD('4'), WORD('2'), WORD(VK_RETURN)})
    {
        key(vk, true);
        key(vk, false);
    }
    ASSERT_TRUE(pumpUntil([&] { return edit->getPlatformTextEdit() == nullptr; }));
    EXPECT_EQ(edit->getText().getString(), "42");

    std::vector<int32_t> results;
    auto menu = makeOwned<COptionMenu>();
    menu->addEntry("Settings");
    menu->addSeparator();
    menu->addEntry("100 %", -1, CMenuItem::kChecked);
    menu->addEntry("150 %");
    ASSERT_TRUE(menu->popup(frame, CPoint(20, 60),
                            [&](COptionMenu* m) { results.push_back(m->getLastResult()); }));
    // Rows are 22 high below a 4 pixel margin, the separator 9: "150 %" is centred 4+44+9+11
    // below the popup point.
    ASSERT_TRUE(pumpUntil([&] { return Capture(child).at(25, 64) != kBackgroundPixel; }));
    EXPECT_TRUE(Win32::writePNG(Capture(child).image, MFK_TEST_IMAGE_DIR "/win32-frame-menu.png"));
    mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kParentX + 40, kParentY + 60 + 68);
    mouse(MOUSEEVENTF_LEFTDOWN);
    mouse(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(pumpUntil([&] { return !results.empty(); }));
    EXPECT_EQ(results, std::vector<int32_t>{3});
    frame->close();
    VSTGUI::exit();
}

TEST(Win32Frame, OpenOnSomethingThatIsNoWindowReportsFailure)
{
    VSTGUI::init(GetModuleHandleW(nullptr));
    auto* frame = new CFrame(CRect(0, 0, 100, 100), nullptr);
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(uintptr_t{0x7ffffffe}), PlatformType::kHWND));
    EXPECT_FALSE(frame->open(nullptr, PlatformType::kHWND));
    EXPECT_EQ(frame->getPlatformFrame(), nullptr);
    frame->close();
    VSTGUI::exit();
}

TEST(Win32Keys, VirtualKeysMapAsTheX11BackEndMapsKeysyms)
{
    struct Case
    {
        unsigned vk;
        bool extended;
        VirtualKey expected;
    };
    const Case cases[] = {
        {VK_RETURN, false, VirtualKey::Return},
        {VK_RETURN, true, VirtualKey::Enter},
        {VK_BACK, false, VirtualKey::Back},
        {VK_ESCAPE, false, VirtualKey::Escape},
        {VK_F1, false, VirtualKey::F1},
        {VK_F12, false, VirtualKey::F12},
        {VK_NUMPAD7, false, VirtualKey::NumPad7},
        {VK_PRIOR, false, VirtualKey::PageUp},
        {VK_SHIFT, false, VirtualKey::ShiftModifier},
        {'A', false, VirtualKey::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win32::virtualKeyOf(c.vk, c.extended), c.expected) << c.vk;
}
