// vxm-barvox's editor window under an X server of the test's own: titled, as large as the editor at
// its stored scale and not resizable, closed by the window manager's delete message; a drag
// saved within about a second, and still there after the program is killed.
#include "JackTestSupport.h"
#include "StateFile.h"
#include "tests/x11/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <xcb/xcb.h>

using namespace vxm::barvox::jack;
using namespace vxm::barvox::jack::test;
using mfk::test::InputLock;
using mfk::test::XServer;

namespace
{

// Right of the windows other X11 tests open, and the 200 % editor still on the 1280 x 1024 screen.
constexpr int kWindowX = 340, kWindowY = 100;

#define REQUIRE_SERVERS()                                                                          \
    if (testServer().empty() || !std::getenv("DISPLAY"))                                           \
    GTEST_SKIP() << "the test command starts a private jackd and Xvfb"

std::string property(XServer& x, xcb_window_t w, const char* name, xcb_atom_t type)
{
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
        x.xcb(), xcb_intern_atom(x.xcb(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = a ? a->atom : 0;
    std::free(a);
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x.xcb(), xcb_get_property(x.xcb(), 0, w, atom, type, 0, 1024), nullptr);
    std::string value;
    if (r)
        value.assign(static_cast<const char*>(xcb_get_property_value(r)),
                     static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return value;
}

xcb_atom_t atomOf(XServer& x, const char* name)
{
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(
        x.xcb(), xcb_intern_atom(x.xcb(), 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = a ? a->atom : 0;
    std::free(a);
    return atom;
}

// The top-level window of the process pid, 0 until it has one.
xcb_window_t windowOf(XServer& x, pid_t pid)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.xcb())).data->root;
    for (xcb_window_t w : x.children(root))
    {
        const std::string p = property(x, w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        uint32_t value = 0;
        if (p.size() == 4)
            std::memcpy(&value, p.data(), 4);
        if (value == static_cast<uint32_t>(pid))
            return w;
    }
    return 0;
}

xcb_window_t waitForWindow(XServer& x, pid_t pid)
{
    for (int i = 0; i < 3000; ++i)
    {
        if (const xcb_window_t w = windowOf(x, pid))
        {
            // Shown once it has the editor's size.
            xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(
                x.xcb(), xcb_get_window_attributes(x.xcb(), w), nullptr);
            const bool shown = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            if (shown)
                return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

void writeEditorScale(const std::string& path, double scale)
{
    uint8_t bytes[16] = {'K', 'F', 'U', 'I', 1, 0, 0, 0};
    std::memcpy(bytes + 8, &scale, 8); // little-endian, as the controller writes it
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), 16);
}

void closeByWindowManager(XServer& x, xcb_window_t w)
{
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = w;
    m.type = atomOf(x, "WM_PROTOCOLS");
    m.data.data32[0] = atomOf(x, "WM_DELETE_WINDOW");
    m.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.xcb(), 0, w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
    x.sync();
}

} // namespace

TEST(JackWindow, opensAtTheStoredScaleTitledAndOfFixedSizeAndClosesFromTheWindowManager)
{
    REQUIRE_SERVERS();
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    XServer x;
    ASSERT_TRUE(x.ok());
    const struct
    {
        double scale;
        int width, height;
    } cases[] = {{1.0, 466, 458}, {1.5, 699, 687}, {2.0, 932, 916}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        const std::string dir = makeTempFolder();
        writeEditorScale(editorStatePath(dir + "/state"), c.scale);
        Program program({"--name", uniqueName("window"), "--state", dir + "/state"});
        const xcb_window_t w = waitForWindow(x, program.id());
        ASSERT_NE(w, 0u) << program.errorOutput();
        EXPECT_EQ(property(x, w, "WM_NAME", XCB_ATOM_STRING), "vxm Barvox");
        EXPECT_EQ(property(x, w, "_NET_WM_NAME", atomOf(x, "UTF8_STRING")), "vxm Barvox");
        int width = 0, height = 0;
        ASSERT_TRUE(x.geometry(w, width, height));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // WM_NORMAL_HINTS: flags, x, y, width, height, min width and height, max width and height.
        const std::string hints = property(x, w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
        ASSERT_EQ(hints.size(), 18u * 4u);
        uint32_t h[18];
        std::memcpy(h, hints.data(), sizeof h);
        EXPECT_EQ(h[0] & (16 | 32), 16u | 32u);
        EXPECT_EQ(h[5], static_cast<uint32_t>(c.width));
        EXPECT_EQ(h[6], static_cast<uint32_t>(c.height));
        EXPECT_EQ(h[7], static_cast<uint32_t>(c.width));
        EXPECT_EQ(h[8], static_cast<uint32_t>(c.height));
        EXPECT_EQ(program.errorOutput(), "");

        // A moment for the first paint, then the picture for a look.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        x.savePng(w, std::string(MFK_TEST_IMAGE_DIR) + "/jack-window-" +
                         std::to_string(static_cast<int>(c.scale * 100)) + ".png");
        closeByWindowManager(x, w);
        EXPECT_EQ(program.wait(10000), 0) << program.errorOutput();
        EXPECT_EQ(readBytes(editorStatePath(dir + "/state")).size(), 16u);
    }
}

namespace
{

// The editor's layout in base units (100 %): the column of A's 4' and the track ends of its
// slider; positions 0..8 run down the track from 0 at its top.
constexpr double kColumn4 = 231, kManualATop = 74, kTrackInset = 11 + 1 + 18;
constexpr double kTrack = 176 - 2 * kTrackInset;

double thumbY(int position)
{
    return kManualATop + kTrackInset + position / 8.0 * kTrack;
}

// What the organ gets for the wheel at 0 under a saved state: the nine drawbar controllers.
std::vector<Timed> wheelAtZero(const std::string& state)
{
    const std::string dir = makeTempFolder();
    writeFrameFile(dir + "/in.mid", {{10, {0xB0, 1, 0}}});
    if (runRender({dir + "/in.mid", "-o", dir + "/out.mid", "--state", state}) != 0)
        return {};
    return readMidiFile(dir + "/out.mid");
}

} // namespace

TEST(JackWindow, aDragIsSavedWithinASecondAndOutlivesACrash)
{
    REQUIRE_SERVERS();
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    XServer x;
    ASSERT_TRUE(x.ok());
    PrivateServer server;
    ASSERT_TRUE(server.ok());
    const std::string dir = makeTempFolder();
    const std::string state = dir + "/state";
    Program program({"--name", "crash", "--state", state},
                    {"JACK_DEFAULT_SERVER=" + server.name()});
    const xcb_window_t w = waitForWindow(x, program.id());
    ASSERT_NE(w, 0u) << program.errorOutput();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(readBytes(state).empty()); // nothing changed, nothing saved yet

    {
        InputLock lock;
        const uint32_t place[] = {kWindowX, kWindowY, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(
            x.xcb(), w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
            place);
        x.sync();
        auto moveTo = [&](double y)
        {
            const uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(x.xcb(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            x.moveTo(kWindowX + static_cast<int>(kColumn4), kWindowY + static_cast<int>(y));
            x.sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        };
        moveTo(thumbY(0));
        x.button(1, true);
        x.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        for (int i = 1; i <= 6; ++i)
            moveTo(thumbY(0) + (thumbY(5) - thumbY(0)) * i / 6);
        x.button(1, false);
        x.sync();
    }
    const auto dragged = std::chrono::steady_clock::now();
    while (readBytes(state).empty() &&
           std::chrono::steady_clock::now() - dragged < std::chrono::seconds(5))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto took = std::chrono::steady_clock::now() - dragged;
    ASSERT_FALSE(readBytes(state).empty()) << program.errorOutput();
    EXPECT_LT(took, std::chrono::milliseconds(2500));

    // Manual A's 4' at 5 plays the middle of its range (64..79) on controller 25.
    const std::vector<Timed> expected = {
        {10, {0xB0, 22, 127}}, {10, {0xB0, 23, 127}}, {10, {0xB0, 24, 127}},
        {10, {0xB0, 25, 71}},  {10, {0xB0, 26, 0}},   {10, {0xB0, 27, 0}},
        {10, {0xB0, 28, 0}},   {10, {0xB0, 29, 0}},   {10, {0xB0, 30, 0}}};
    EXPECT_EQ(wheelAtZero(state), expected);

    // Killed as a crash would end it: the saved state is whole.
    program.signal(SIGKILL);
    EXPECT_EQ(program.wait(10000), 128 + SIGKILL);
    EXPECT_EQ(wheelAtZero(state), expected);
}

TEST(JackWindow, theScaleMenuResizesTheWindowAndTheScaleIsKept)
{
    REQUIRE_SERVERS();
    PrivateDisplay display;
    ASSERT_TRUE(display.ok());
    XServer x;
    ASSERT_TRUE(x.ok());
    const std::string dir = makeTempFolder();
    Program program({"--name", uniqueName("scale"), "--state", dir + "/state"});
    const xcb_window_t w = waitForWindow(x, program.id());
    ASSERT_NE(w, 0u) << program.errorOutput();
    InputLock lock;
    const uint32_t place[] = {kWindowX, kWindowY, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(x.xcb(), w,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_STACK_MODE,
                         place);
    x.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto click = [&](int wx, int wy)
    {
        // Windows of tests that run beside this one may have been mapped over ours.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(x.xcb(), w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        x.moveTo(kWindowX + wx, kWindowY + wy);
        x.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        x.button(1, true);
        x.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        x.button(1, false);
        x.sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    };
    auto sizeIs = [&](int width, int height)
    {
        for (int i = 0; i < 1000; ++i)
        {
            int ww = 0, hh = 0;
            if (x.geometry(w, ww, hh) && ww == width && hh == height)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    };
    // The menu button, then a row of the menu under it (in the editor's base units, scaled).
    const struct
    {
        double from;
        int row;
        int width, height;
        double scale;
    } picks[] = {{1.0, 137, 699, 687, 1.5}, {1.5, 159, 932, 916, 2.0}};
    for (const auto& p : picks)
    {
        SCOPED_TRACE(p.scale);
        const int rowX = static_cast<int>(350 * p.from), rowY = static_cast<int>(p.row * p.from);
        const uint32_t under = x.pixel(w, rowX, rowY);
        click(static_cast<int>(445 * p.from), static_cast<int>(15 * p.from));
        // The menu drawn over the row's place before it is picked.
        for (int i = 0; i < 1000 && x.pixel(w, rowX, rowY) == under; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (p.scale == 1.5)
            x.savePng(w, std::string(MFK_TEST_IMAGE_DIR) + "/jack-window-menu.png");
        click(rowX, rowY);
        EXPECT_TRUE(sizeIs(p.width, p.height));
        const std::string hints = property(x, w, "WM_NORMAL_HINTS", XCB_ATOM_WM_SIZE_HINTS);
        ASSERT_EQ(hints.size(), 18u * 4u);
        uint32_t h[18];
        std::memcpy(h, hints.data(), sizeof h);
        EXPECT_EQ(h[5], static_cast<uint32_t>(p.width));
        EXPECT_EQ(h[8], static_cast<uint32_t>(p.height));
    }
    closeByWindowManager(x, w);
    EXPECT_EQ(program.wait(10000), 0) << program.errorOutput();
    const std::vector<uint8_t> editor = readBytes(editorStatePath(dir + "/state"));
    ASSERT_EQ(editor.size(), 16u);
    double scale = 0;
    std::memcpy(&scale, editor.data() + 8, 8);
    EXPECT_EQ(scale, 2.0);
}
