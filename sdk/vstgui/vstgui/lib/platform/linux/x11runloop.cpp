// RunLoop: the host's loop as handed over by the host adapter, counted across nested init calls.
#include "x11fallbackrunloop.h"
#include "x11platform.h"

#include "../common/immortal.h"

#include <mutex>

namespace VSTGUI
{
namespace X11
{
namespace
{

struct HostLoop
{
    std::mutex mutex;
    SharedPointer<IRunLoop> loop;
    int uses = 0;
};

// Editors leave it as they close, also from a host's exit handlers.
HostLoop& hostLoop()
{
    static Immortal<HostLoop> state;
    return *state;
}

} // namespace

void RunLoop::init(const SharedPointer<IRunLoop>& runLoop)
{
    auto& state = hostLoop();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.loop)
        state.loop = runLoop;
    ++state.uses;
}

void RunLoop::exit()
{
    auto& state = hostLoop();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.uses > 0 && --state.uses == 0)
        state.loop = nullptr;
}

const SharedPointer<IRunLoop> RunLoop::get()
{
    auto& state = hostLoop();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.loop;
}

SharedPointer<IRunLoop> RunLoop::current()
{
    if (auto loop = get())
        return loop;
    return SharedPointer<IRunLoop>(&FallbackRunLoop::instance());
}

} // namespace X11
} // namespace VSTGUI
