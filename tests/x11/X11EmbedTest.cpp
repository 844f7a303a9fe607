// A frame's window embedded by an XEmbed embedder (Xvfb): the window announces itself with
// _XEMBED_INFO, and the embedder's activation and focus messages reach the frame, which gives up
// its focus view and ends a field being typed in when the focus goes, and gets the view back when
// the focus returns.
#include "FakeRunLoop.h"
#include "XEmbedHost.h"
#include "XServer.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/events.h"
#include "vstgui/lib/platform/iplatformtextedit.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/vstguiinit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace
{

using namespace VSTGUI;
using mfk::test::FakeRunLoop;
using mfk::test::InputLock;
using mfk::test::XEmbedHost;
using mfk::test::XServer;

constexpr int kSocketX = 40, kSocketY = 420;

// Takes the frame's focus when clicked, as the toolkit's controls do.
class FocusView : public CView
{
public:
    explicit FocusView(const CRect& size) : CView(size) { setWantsFocus(true); }
    void onMouseDownEvent(MouseDownEvent& event) override
    {
        getFrame()->setFocusView(this);
        event.consumed = true;
    }
};

// Opens its editor itself, without becoming the focus view, as the toolkit's number field does.
class Field : public CTextEdit
{
public:
    Field(const CRect& size, IControlListener* listener) : CTextEdit(size, listener, 1, "12") {}
    void onMouseDownEvent(MouseDownEvent& event) override
    {
        takeFocus();
        event.consumed = true;
    }
};

struct Commits : IControlListener
{
    int count = 0;
    void valueChanged(CControl*) override { ++count; }
};

class X11Embed : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY is unset)";
        ASSERT_TRUE(server.ok());
        input = std::make_unique<InputLock>();
        VSTGUI::init(nullptr);
        X11::RunLoop::init(loop);
        socket = host.open(kSocketX, kSocketY, 300, 100);
    }
    void TearDown() override
    {
        if (!input)
            return;
        X11::RunLoop::exit();
        VSTGUI::exit();
    }
    void click(const CPoint& p)
    {
        server.moveTo(kSocketX + static_cast<int>(p.x), kSocketY + static_cast<int>(p.y));
        server.button(1, true);
        server.button(1, false);
    }

    std::unique_ptr<InputLock> input;
    XServer server;
    XEmbedHost host{server};
    xcb_window_t socket = 0;
    SharedPointer<FakeRunLoop> loop = makeOwned<FakeRunLoop>();
};

TEST_F(X11Embed, TheEmbedderTakesTheWindowInAndItsFocusMessagesReachTheFrame)
{
    auto* frame = new CFrame(CRect(0, 0, 300, 100), nullptr);
    auto* view = new FocusView(CRect(10, 10, 100, 90));
    Commits commits;
    auto* field = new Field(CRect(150, 30, 290, 70), &commits);
    frame->addView(view);
    frame->addView(field);
    ASSERT_TRUE(
        frame->open(reinterpret_cast<void*>(uintptr_t{socket}), PlatformType::kX11EmbedWindowID));
    ASSERT_TRUE(host.embed()) << host.refusal();
    EXPECT_EQ(host.clientVersion(), 1u);
    loop->pumpFor(50);
    EXPECT_TRUE(frame->isActive());
    EXPECT_EQ(frame->getFocusView(), nullptr) << "focus in moves no focus of its own";

    host.send(XEmbedHost::kWindowDeactivate);
    EXPECT_TRUE(loop->pumpUntil([&] { return !frame->isWindowActive(); }));
    host.send(XEmbedHost::kWindowActivate);
    EXPECT_TRUE(loop->pumpUntil([&] { return frame->isWindowActive(); }));

    // The focus goes and comes back: the view with it.
    click(CPoint(50, 50));
    ASSERT_TRUE(loop->pumpUntil([&] { return frame->getFocusView() == view; }));
    host.send(XEmbedHost::kFocusOut);
    ASSERT_TRUE(loop->pumpUntil([&] { return !frame->isActive(); }));
    EXPECT_EQ(frame->getFocusView(), nullptr);
    host.send(XEmbedHost::kFocusIn);
    ASSERT_TRUE(loop->pumpUntil([&] { return frame->isActive(); }));
    EXPECT_EQ(frame->getFocusView(), view);

    // A field being typed in when the focus goes keeps what was typed.
    click(CPoint(200, 50));
    ASSERT_TRUE(loop->pumpUntil([&] { return field->getPlatformTextEdit() != nullptr; }));
    const uint8_t seven = server.keycodeOf(XKB_KEY_7);
    ASSERT_NE(seven, 0);
    server.key(seven, true);
    server.key(seven, false);
    ASSERT_TRUE(loop->pumpUntil([&] { return field->getPlatformTextEdit()->getText() == "7"; }));
    host.send(XEmbedHost::kFocusOut);
    ASSERT_TRUE(loop->pumpUntil([&] { return !frame->isActive(); }));
    EXPECT_EQ(field->getPlatformTextEdit(), nullptr);
    EXPECT_EQ(field->getText(), "7");
    EXPECT_EQ(commits.count, 1);

    // A click takes the keyboard back, and with it the frame is active again.
    click(CPoint(50, 50));
    ASSERT_TRUE(loop->pumpUntil([&] { return frame->isActive(); }));
    EXPECT_EQ(frame->getFocusView(), view);
    frame->close();
}

// The double refuses what editorhost refuses, so a window it takes in carries the info.
TEST_F(X11Embed, TheEmbedderRefusesAWindowWithoutTheInfoOrOneThatSaysItIsMapped)
{
    xcb_connection_t* c = server.xcb();
    auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_XEMBED_INFO"), nullptr);
    ASSERT_NE(reply, nullptr);
    const xcb_atom_t info = reply->atom;
    std::free(reply);

    const struct
    {
        const char* name;
        bool withInfo;
        std::string refusal;
    } cases[] = {
        {"no _XEMBED_INFO", false, "XGetWindowProperty for _XEMBED_INFO failed"},
        {"flags say mapped", true, "Window already mapped error"},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const xcb_window_t plain = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, plain, socket, 0, 0, 10, 10, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const uint32_t mapped[] = {1, 1};
        if (test.withInfo)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, plain, info, info, 32, 2, mapped);
        server.sync();
        EXPECT_FALSE(host.embed());
        EXPECT_EQ(host.refusal(), test.refusal);
        EXPECT_EQ(host.client(), 0u);
        xcb_destroy_window(c, plain);
    }
}

} // namespace
