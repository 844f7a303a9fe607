// A host window frame for editor tests: records resize requests and hands out a run loop.
#pragma once

#include "host/RunLoop.h"
#include "pluginterfaces/gui/iplugview.h"

#include <functional>
#include <vector>

namespace mfk::host
{

class PlugFrame : public Steinberg::IPlugFrame
{
public:
    explicit PlugFrame(RunLoop* runLoop = nullptr);
    virtual ~PlugFrame() = default;

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) SMTG_OVERRIDE;

    std::vector<Steinberg::ViewRect> resizes;        // every requested rectangle, in order
    std::vector<Steinberg::IPlugView*> resizedViews; // the view of each request
    // Runs inside resizeView after the request is recorded (a host would resize its window
    // here and may call back into the view).
    std::function<void(Steinberg::IPlugView*, const Steinberg::ViewRect&)> onResize;

    // queryInterface answers IRunLoop with this one when it is set.
    RunLoop* runLoop;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                 void** obj) SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE;

private:
    Steinberg::int32 refCount = 1;
};

} // namespace mfk::host
