#include "host/PlugFrame.h"

namespace mfk::host
{

using namespace Steinberg;

PlugFrame::PlugFrame(RunLoop* runLoop) : runLoop(runLoop) {}

tresult PLUGIN_API PlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || !newSize)
        return kInvalidArgument;
    resizes.push_back(*newSize);
    resizedViews.push_back(view);
    if (onResize)
        onResize(view, *newSize);
    return kResultOk;
}

tresult PLUGIN_API PlugFrame::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(iid, obj, IPlugFrame::iid, IPlugFrame)
#if !defined(_WIN32) // Windows hosts have no run loop interface
    if (runLoop && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        runLoop->addRef();
        *obj = static_cast<Linux::IRunLoop*>(runLoop);
        return kResultOk;
    }
#endif
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API PlugFrame::addRef()
{
    return static_cast<uint32>(FUnknownPrivate::atomicAdd(refCount, 1));
}

uint32 PLUGIN_API PlugFrame::release()
{
    const int32 left = FUnknownPrivate::atomicAdd(refCount, -1);
    if (left == 0)
        delete this;
    return static_cast<uint32>(left);
}

} // namespace mfk::host
