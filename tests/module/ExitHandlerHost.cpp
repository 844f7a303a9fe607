// A host that ends the process while the editor is open and closes the editor from code of its
// own that runs after the C++ runtime destroyed the module's static objects: on Linux an
// atexit handler registered before the module is loaded (the SDK's editorhost ends so through
// exit()), with the host's run loop object destroyed before it too; on Windows the static
// destructor of a DLL loaded before the module, which the loader detaches after the module.
// The handler closes the editor as editorhost does and unloads the module; the user has Learn
// listening on the settings page then, and closing must make no message (the host's objects
// that would carry one may be gone). The program exits 0 only when all of that goes through;
// 77 without a display.
#include "host/Connection.h"
#include "host/Module.h"
#include "product/BarvoxIds.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#if defined(_WIN32)
#include "WinTestSupport.h"
#include "host/PlugFrame.h"
#include <windows.h>
#else
#include "tests/x11/XServer.h"
#include <algorithm>
#include <chrono>
#include <poll.h>
#include <unistd.h>
#include <vector>
#endif

using namespace Steinberg;

namespace
{

// Written straight to the handle: the runtime's streams may be closed when the handler runs.
void say(const std::string& text)
{
    const std::string line = "exit handler host: " + text + "\n";
#if defined(_WIN32)
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &written, nullptr);
#else
    (void)!write(2, line.data(), line.size());
#endif
}

[[noreturn]] void end(int status)
{
#if defined(_WIN32)
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
    _exit(status);
}

[[noreturn]] void fail(int status, const std::string& why)
{
    say(why);
    end(status);
}

// The editor's first paint: manual A's 16' thumb at 8, in its colour, at (103, 220).
constexpr int kThumbX = 103, kThumbY = 220;
constexpr uint32_t kThumbColour = 0xFFB347;
// The menu button, the menu's first entry ("Settings…"), the Learn button and, lit while it
// listens, its left end.
constexpr int kMenuX = 445, kMenuY = 15, kSettingsX = 456, kSettingsY = 41;
constexpr int kLearnX = 391, kLearnY = 339, kLitX = 347;
constexpr uint32_t kLitColour = 0x4FD18B;

#if defined(_WIN32)

// The helper DLL this program imports; loaded before the module, so detached after it.
extern "C" __declspec(dllimport) void mfkRunAtDetach(void (*fn)());

using Frame = mfk::host::PlugFrame;
const FIDString kPlatformType = kPlatformTypeHWND;
// Without the handler's verdict the program fails.
constexpr int kNotClosed = 7;

void registerExitHandler(void (*handler)())
{
    mfkRunAtDetach(handler);
}

struct Window
{
    static constexpr int kX = 20, kY = 20;
    mfk::wintest::HostWindow host{kX, kY, 700, 700};
    void* handle() const { return host.hwnd; }
    bool run(const std::function<bool()>& done) { return mfk::wintest::pumpUntil(done, 5000); }
    uint32_t pixel(int x, int y)
    {
        HWND child = GetWindow(host.hwnd, GW_CHILD);
        return child ? mfk::wintest::Capture(child).at(x, y) : ~0u;
    }
    void moveTo(int x, int y)
    {
        mfk::wintest::mouse(MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE, kX + x, kY + y);
        mfk::wintest::pumpUntil([] { return false; }, 100);
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        mfk::wintest::mouse(MOUSEEVENTF_LEFTDOWN);
        mfk::wintest::mouse(MOUSEEVENTF_LEFTUP);
        mfk::wintest::pumpUntil([] { return false; }, 100);
    }
};

#else

const FIDString kPlatformType = kPlatformTypeX11EmbedWindowID;
constexpr int kNotClosed = 0; // the handler fails the program itself

void registerExitHandler(void (*handler)())
{
    std::atexit(handler);
}

// Set by the loop's destructor; a plain flag, readable after the runtime destroyed the loop.
bool loopGone = false;

// The host's run loop, polled by hand. Any call once it is destroyed ends the process.
class HostLoop final : public Linux::IRunLoop
{
public:
    ~HostLoop() { loopGone = true; }

    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler,
                                            Linux::FileDescriptor fd) override
    {
        alive();
        if (!handler)
            return kInvalidArgument;
        handlers.push_back({IPtr<Linux::IEventHandler>(handler), fd});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        alive();
        return remove(handlers, handler);
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler,
                                     Linux::TimerInterval ms) override
    {
        alive();
        if (!handler || ms == 0)
            return kInvalidArgument;
        timers.push_back({IPtr<Linux::ITimerHandler>(handler), ms, now() + ms});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        alive();
        return remove(timers, handler);
    }

    // Like the host's loop: ready descriptors, then due timers, for ms of real time.
    void run(int ms)
    {
        const uint64 end = now() + static_cast<uint64>(ms);
        while (now() < end)
        {
            std::vector<pollfd> fds;
            for (const auto& h : handlers)
                fds.push_back({h.fd, POLLIN, 0});
            poll(fds.data(), fds.size(), 2);
            for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
                if (fds[i].revents & POLLIN)
                    IPtr<Linux::IEventHandler>(handlers[i].handler)->onFDIsSet(fds[i].fd);
            for (size_t i = 0; i < timers.size(); ++i)
                if (timers[i].due <= now())
                {
                    timers[i].due = now() + timers[i].period;
                    IPtr<Linux::ITimerHandler>(timers[i].handler)->onTimer();
                }
        }
    }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        alive();
        QUERY_INTERFACE(iid, obj, FUnknown::iid, Linux::IRunLoop)
        QUERY_INTERFACE(iid, obj, Linux::IRunLoop::iid, Linux::IRunLoop)
        *obj = nullptr;
        return kNoInterface;
    }
    // Owned by the host, not by its references (as editorhost's loop).
    uint32 PLUGIN_API addRef() override { return alive(), 1000; }
    uint32 PLUGIN_API release() override { return alive(), 1000; }

private:
    struct Handler
    {
        IPtr<Linux::IEventHandler> handler;
        int fd;
    };
    struct Timer
    {
        IPtr<Linux::ITimerHandler> handler;
        uint64 period;
        uint64 due;
    };
    static uint64 now()
    {
        using namespace std::chrono;
        return static_cast<uint64>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    static void alive()
    {
        if (loopGone)
            fail(3, "the plug-in called the host's run loop after it was destroyed");
    }
    template <class List, class H> tresult remove(List& list, H* handler)
    {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const auto& entry) { return entry.handler.get() == handler; });
        if (it == list.end())
            return kResultFalse;
        list.erase(it);
        return kResultOk;
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

// Made on first use, after the module is loaded, so the runtime destroys it before the exit
// handler runs.
HostLoop& hostLoop()
{
    static HostLoop loop;
    return loop;
}

class Frame final : public IPlugFrame
{
public:
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
            return hostLoop().queryInterface(iid, obj);
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
        QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1000; }
    uint32 PLUGIN_API release() override { return 1000; }
};

struct Window
{
    static constexpr int kX = 20, kY = 600;
    Window() { hostLoop(); }
    mfk::test::XServer server;
    // Held to the end: other tests' input must not land on the window.
    mfk::test::InputLock input;
    xcb_window_t parent = server.ok() ? server.createParent(kX, kY, 466, 458) : 0;
    void* handle() const { return reinterpret_cast<void*>(uintptr_t{parent}); }
    bool run(const std::function<bool()>& done)
    {
        for (int i = 0; i < 250 && !done(); ++i)
            hostLoop().run(20);
        return done();
    }
    uint32_t pixel(int x, int y)
    {
        const auto children = server.children(parent);
        return children.size() == 1 ? server.pixel(children[0], x, y) : ~0u;
    }
    void moveTo(int x, int y)
    {
        // Windows of tests that run beside this one may have been mapped over it.
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(server.xcb(), parent, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        server.moveTo(kX + x, kY + y);
        settle();
    }
    void click(int x, int y)
    {
        moveTo(x, y);
        server.button(1, true);
        settle();
        server.button(1, false);
        settle();
    }
    void settle()
    {
        server.sync();
        hostLoop().run(40);
    }
};

#endif

// The host's application context, which makes the plug-in's messages: none may be made while
// the host closes the editor from its exit handlers.
class Context final : public Vst::HostApplication
{
public:
    tresult PLUGIN_API createInstance(TUID cid, TUID iid, void** obj) override
    {
        if (closing && FUnknownPrivate::iidEqual(cid, Vst::IMessage::iid))
            fail(5, "the plug-in made a message while the host closed its editor at exit");
        return HostApplication::createInstance(cid, iid, obj);
    }
    bool closing = false;
};

// What the host holds; on the heap, so the runtime never destroys it.
struct Session
{
    Context context;
    Frame frame;
    std::unique_ptr<mfk::host::Module> module;
    IPtr<Vst::IComponent> component;
    IPtr<Vst::IEditController> controller;
    IPtr<Vst::IConnectionPoint> componentPoint, controllerPoint;
    IPlugView* view = nullptr;
};
Session* session = nullptr;

// editorhost's order: the frame withdrawn, the view removed and released, the plug-in's
// objects terminated and released, the module unloaded.
void closeEditorAtExit()
{
    if (!session || !session->view)
        fail(4, "the editor was never opened");
#if !defined(_WIN32)
    if (!loopGone)
        fail(4, "the host's loop still existed: not the exit order under test");
#endif
    session->context.closing = true;
    session->view->setFrame(nullptr);
    if (session->view->removed() != kResultOk)
        fail(2, "removed() failed");
    session->view->release();
    session->view = nullptr;
    session->context.closing = false;
    mfk::host::disconnect(session->componentPoint, session->controllerPoint);
    session->componentPoint = nullptr;
    session->controllerPoint = nullptr;
    session->controller->terminate();
    session->component->terminate();
    session->controller = nullptr;
    session->component = nullptr;
    session->module.reset();
    say("editor closed and module unloaded at exit");
#if defined(_WIN32)
    end(0);
#endif
}

} // namespace

int main()
{
#if !defined(_WIN32)
    if (!std::getenv("DISPLAY"))
    {
        say("no X server (DISPLAY is unset)");
        return 77;
    }
#endif
    // First of all, as a host's own objects are made before it loads any plug-in.
    registerExitHandler(closeEditorAtExit);

    session = new Session;
    std::string error;
    session->module = mfk::host::Module::load(MFK_BUNDLE_DIR, &error);
    if (!session->module)
        fail(1, error);
    session->component = session->module->create<Vst::IComponent>(vxm::barvox::kProcessorUid);
    session->controller =
        session->module->create<Vst::IEditController>(vxm::barvox::kControllerUid);
    if (!session->component || !session->controller ||
        session->component->initialize(&session->context) != kResultOk ||
        session->controller->initialize(&session->context) != kResultOk)
        fail(1, "the plug-in's classes did not start");
    session->componentPoint = FUnknownPtr<Vst::IConnectionPoint>(session->component);
    session->controllerPoint = FUnknownPtr<Vst::IConnectionPoint>(session->controller);
    mfk::host::connect(session->componentPoint, session->controllerPoint);

    session->view = session->controller->createView(Vst::ViewType::kEditor);
    if (!session->view)
        fail(1, "no editor view");
    auto* window = new Window;
    session->view->setFrame(&session->frame);
    if (session->view->attached(window->handle(), kPlatformType) != kResultOk)
        fail(1, "attached() failed");
    // The editor runs for a while: painted, its poll timer firing.
    if (!window->run([&] { return window->pixel(kThumbX, kThumbY) == kThumbColour; }))
        fail(1, "the editor did not paint");
    int ticks = 0;
    window->run([&] { return ++ticks > 5; });
    // The user opens the settings page and presses Learn; the host ends while it listens.
    window->click(kMenuX, kMenuY);
    window->click(kSettingsX, kSettingsY);
    window->click(kLearnX, kLearnY);
    window->moveTo(kLearnX, kLearnY + 100);
    if (!window->run([&] { return window->pixel(kLitX, kLearnY) == kLitColour; }))
        fail(1, "Learn did not start listening");
    std::exit(kNotClosed);
}
