#include "Standalone.h"

#include "EditorWindow.h"
#include "JackClient.h"
#include "NsmClient.h"
#include "StateFile.h"

#include "formats/common/EditorHost.h"
#include "formats/common/Instance.h"
#include "formats/common/RunLoop.h"
#include "platform/Platform.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace vxm::barvox::jack
{

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

namespace
{

constexpr uint32_t kOutputPollMs = 33;  // as often as the editor polls its values
constexpr uint32_t kChangePollMs = 250; // how often the state is compared with the saved one
constexpr uint32_t kReconnectMs = 500;  // how often connections not made are tried again
constexpr auto kSaveDelay = std::chrono::milliseconds(1000);
constexpr auto kSessionWait = std::chrono::seconds(10);
// Far more than any state holds: a larger file is no state of this program.
constexpr uint64_t kLargestState = 1 << 20;

void say(const std::string& line)
{
    std::fprintf(stderr, "vxm-barvox: %s\n", line.c_str());
}

int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int signal)
{
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool catchSignals()
{
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

// Which signal arrived, 0 for none.
int takeSignal()
{
    char byte = 0;
    int last = 0;
    while (::read(signalPipe[0], &byte, 1) == 1)
        last = byte;
    return last;
}

// The state on disk and what was saved last, compared with the instance's now and then.
class SavedState
{
public:
    SavedState(mfk::format::Instance& instance, std::string path)
        : instance(instance), statePath(std::move(path))
    {
    }

    const std::string& path() const { return statePath; }
    void moveTo(std::string path) { statePath = std::move(path); }

    // Reads both files into the instance; a file that is no state is set aside and reported.
    void load()
    {
        loadOne(statePath, true);
        loadOne(editorStatePath(statePath), false);
        instance.processorState(savedProcessor);
        instance.controllerState(savedController);
    }

    // The instance's state differs from the one saved last.
    bool changed()
    {
        std::vector<uint8_t> p, c;
        instance.processorState(p);
        instance.controllerState(c);
        return p != savedProcessor || c != savedController;
    }

    // Writes what differs; false with a line said when it cannot.
    bool save()
    {
        std::vector<uint8_t> p, c;
        if (!instance.processorState(p) || !instance.controllerState(c))
        {
            say("the plug-in did not give its state; nothing saved");
            return false;
        }
        bool ok = true;
        if (blocked.empty() || blocked != statePath)
        {
            ok = writeOne(statePath, p, savedProcessor) &&
                 writeOne(editorStatePath(statePath), c, savedController);
        }
        return ok;
    }

private:
    void loadOne(const std::string& path, bool processor)
    {
        using mfk::platform::ReadResult;
        std::string bytes, why;
        const ReadResult read = mfk::platform::readFile(path, bytes, why, kLargestState);
        if (read == ReadResult::Missing)
            return;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        const bool applied = read == ReadResult::Read &&
                             (processor ? instance.setProcessorState(data, bytes.size())
                                        : instance.setControllerState(data, bytes.size()));
        if (applied)
            return;
        // The platform's reason names the file already.
        const std::string what = read == ReadResult::Read ? path + ": not a saved state" : why;
        std::string aside, whyNot;
        if (setAside(path, aside, whyNot))
            say(what + "; kept as " + aside + ", starting from the defaults");
        else
        {
            // Never written over: this run keeps its state to itself.
            blocked = statePath;
            say(what + " and it cannot be moved aside (" + whyNot +
                "); starting from the defaults and saving nothing");
        }
    }

    bool writeOne(const std::string& path, const std::vector<uint8_t>& bytes,
                  std::vector<uint8_t>& saved)
    {
        if (bytes == saved && ::access(path.c_str(), F_OK) == 0)
            return true;
        std::string why;
        if (!mfk::platform::writeFileAtomically(path, std::string(bytes.begin(), bytes.end()), why))
        {
            say("cannot save the state: " + why);
            return false;
        }
        saved = bytes;
        return true;
    }

    mfk::format::Instance& instance;
    std::string statePath;
    std::string blocked; // a state path whose damaged file could not be moved aside
    std::vector<uint8_t> savedProcessor, savedController;
};

class Standalone
{
public:
    Standalone(const Options& options, const char* executable)
        : options(options), executable(executable ? executable : "vxm-barvox"),
          state(instance, options.statePath.empty() ? defaultStatePath() : options.statePath)
    {
    }

    int run();

private:
    bool joinSession(std::string& clientName);
    bool startJack(const std::string& name);
    void openEditor();
    void closeEditor();
    void watchState();
    void quit() { quitting = true; }

    const Options& options;
    std::string executable;
    // Before the instance, which releases it as it goes; and the run loop the editor's back end
    // unregisters from.
    mfk::format::EditHandler handler;
    mfk::format::RunLoop loop;
    mfk::format::Instance instance{"vxm-barvox"};
    SavedState state;
    JackClient jack;
    std::unique_ptr<NsmClient> session;
    std::unique_ptr<EditorWindow> window;
    std::unique_ptr<mfk::format::EditorHost> editor;
    std::optional<Clock::time_point> changedSince;
    bool quitting = false;
    bool failed = false;
};

bool Standalone::joinSession(std::string& clientName)
{
    const char* url = std::getenv("NSM_URL");
    if (!url || !url[0])
        return true;
    session = std::make_unique<NsmClient>();
    std::string why;
    const size_t slash = executable.rfind('/');
    if (!session->announce(url, executable.substr(slash == std::string::npos ? 0 : slash + 1), why))
    {
        say(why + "; running outside the session");
        session.reset();
        return true;
    }
    session->onOpen = [&](const std::string& path, const std::string& clientId) -> std::string
    {
        // The session's path is this client's folder; its state lives there alone.
        if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return "cannot make the folder " + path;
        state.moveTo(path + "/state");
        clientName = clientId;
        return {};
    };
    session->onSave = [&]() -> std::string
    { return state.save() ? std::string() : "cannot save into " + state.path(); };
    // The session names the JACK client, so nothing starts before it opens this one.
    const Clock::time_point until = Clock::now() + kSessionWait;
    const int nsmWatch = loop.watch(session->fd(), [&] { session->handle(); });
    const int signalWatch = loop.watch(signalPipe[0], [&] { quitting = takeSignal() != 0; });
    while (!session->opened() && !quitting && Clock::now() < until)
        loop.wait(100);
    loop.remove(signalWatch);
    loop.remove(nsmWatch);
    if (quitting)
        return false;
    if (!session->opened())
    {
        say(std::string("the session manager at ") + url +
            " did not open this client; "
            "running outside the session");
        session.reset();
    }
    return true;
}

bool Standalone::startJack(const std::string& name)
{
    std::string error;
    if (jack.open(name, error) != JackClient::OpenResult::Opened)
    {
        say(error);
        return false;
    }
    if (!instance.start(jack.sampleRate(), JackClient::kMaxFrames, error) ||
        !jack.activate(instance.processor(), error))
    {
        say(error);
        return false;
    }
    jack.driver()->setMidiMap(instance.askMidiMapping());
    jack.report = say;
    jack.keepConnected(options.connectIn, options.connectOut);
    jack.release();
    return true;
}

void Standalone::openEditor()
{
    if (options.noGui)
    {
        say("running without the editor (--no-gui)");
        return;
    }
    window = std::make_unique<EditorWindow>();
    std::string why;
    int width = 0, height = 0;
    editor = std::make_unique<mfk::format::EditorHost>(instance.controller(), loop);
    // The view's first size is known once it is attached; the window follows it before it shows.
    if (!window->create(466, 458, why) || !editor->open(window->id(), width, height, why))
    {
        say("running without the editor (" + why + ")");
        editor.reset();
        window.reset();
        return;
    }
    window->setFixedSize(width, height);
    editor->onResize = [this](int w, int h)
    {
        window->setFixedSize(w, h);
        return true;
    };
    window->show();
    loop.watch(window->fd(),
               [this]
               {
                   if (!window->handleEvents())
                       quit();
               });
}

void Standalone::closeEditor()
{
    editor.reset();
    window.reset();
}

void Standalone::watchState()
{
    if (!state.changed())
    {
        changedSince.reset();
        if (session)
            session->setDirty(false); // changed back to what the session saved
        return;
    }
    if (session)
    {
        // In a session the state is saved when the session saves.
        session->setDirty(true);
        return;
    }
    const Clock::time_point now = Clock::now();
    if (!changedSince)
        changedSince = now;
    else if (now - *changedSince >= kSaveDelay && state.save())
        changedSince.reset();
}

int Standalone::run()
{
    if (!catchSignals())
    {
        say("cannot watch for signals");
        return 1;
    }
    std::string error;
    if (!instance.open(mfk::format::Instance::kBoth, error))
    {
        say(error);
        return 1;
    }
    std::string name = options.name;
    if (!joinSession(name))
        return 0;
    state.load();

    handler.onPerform = [this](Vst::ParamID id, Vst::ParamValue v) { jack.post({id, v}); };
    handler.onRestart = [this](int32 flags)
    {
        if ((flags & Vst::kMidiCCAssignmentChanged) && jack.driver())
            jack.driver()->setMidiMap(instance.askMidiMapping());
    };
    instance.controller()->setComponentHandler(&handler);

    if (!startJack(name))
        return 1;

    loop.watch(signalPipe[0], [this] { quitting = takeSignal() != 0; });
    loop.watch(jack.notifyFd(),
               [this]
               {
                   const JackClient::Notices n = jack.take();
                   if (n.shutdown)
                   {
                       say("the JACK server stopped");
                       failed = true;
                       quit();
                   }
                   else if (n.graph)
                       jack.reconnect();
               });
    if (session)
        loop.watch(session->fd(), [this] { session->handle(); });
    loop.every(kOutputPollMs,
               [this]
               {
                   jack.drain([this](const ParamValue& v)
                              { instance.controller()->setParamNormalized(v.id, v.value); });
               });
    loop.every(kChangePollMs, [this] { watchState(); });
    loop.every(kReconnectMs,
               [this]
               {
                   if (jack.anyUnconnected())
                       jack.reconnect();
               });
    openEditor();

    while (!quitting)
        loop.wait(-1);

    closeEditor();
    // Under a session manager a quit without its save keeps the session as it was saved.
    if (!session)
        state.save();
    return failed ? 1 : 0;
}

} // namespace

int runStandalone(const Options& options, const char* executable)
{
    Standalone program(options, executable);
    return program.run();
}

} // namespace vxm::barvox::jack
