#include "formats/common/EditorHost.h"

namespace mfk::format
{

using namespace Steinberg;

tresult PLUGIN_API EditHandler::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler::iid))
        *obj = static_cast<Vst::IComponentHandler*>(this);
    else if (FUnknownPrivate::iidEqual(iid, Vst::IComponentHandler2::iid))
        *obj = static_cast<Vst::IComponentHandler2*>(this);
    else
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API EditHandler::beginEdit(Vst::ParamID id)
{
    if (onBegin)
        onBegin(id);
    return kResultOk;
}

tresult PLUGIN_API EditHandler::performEdit(Vst::ParamID id, Vst::ParamValue normalized)
{
    if (onPerform)
        onPerform(id, normalized);
    return kResultOk;
}

tresult PLUGIN_API EditHandler::endEdit(Vst::ParamID id)
{
    if (onEnd)
        onEnd(id);
    return kResultOk;
}

tresult PLUGIN_API EditHandler::restartComponent(int32 flags)
{
    if (onRestart)
        onRestart(flags);
    return kResultOk;
}

tresult PLUGIN_API EditHandler::setDirty(TBool state)
{
    if (onDirty)
        onDirty(state != 0);
    return kResultOk;
}

EditorHost::EditorHost(Vst::IEditController* controller_, RunLoop& loop_)
    : controller(controller_), loop(loop_)
{
}

EditorHost::~EditorHost()
{
    close();
}

bool EditorHost::open(unsigned long parentWindow, int& width, int& height, std::string& error)
{
    if (view)
    {
        error = "the editor is open already";
        return false;
    }
    view = owned(controller ? controller->createView(Vst::ViewType::kEditor) : nullptr);
    if (!view)
    {
        error = "the controller made no editor";
        return false;
    }
    if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue)
    {
        error = "the editor does not open in an X11 window";
        view = nullptr;
        return false;
    }
    view->setFrame(this);
    if (view->attached(reinterpret_cast<void*>(parentWindow), kPlatformTypeX11EmbedWindowID) !=
        kResultOk)
    {
        error = "the editor refused to open in its window";
        view->setFrame(nullptr);
        view = nullptr;
        return false;
    }
    attached = true;
    ViewRect size;
    view->getSize(&size);
    width = size.getWidth();
    height = size.getHeight();
    return true;
}

void EditorHost::close()
{
    if (!view)
        return;
    if (attached)
        view->removed();
    attached = false;
    view->setFrame(nullptr);
    view = nullptr;
}

tresult PLUGIN_API EditorHost::resizeView(IPlugView* requester, ViewRect* newSize)
{
    if (!requester || !newSize || requester != view.get())
        return kInvalidArgument;
    const int width = newSize->getWidth(), height = newSize->getHeight();
    if (!onResize || !onResize(width, height))
        return kResultFalse;
    // As hosts do once their window has the size: the view is told it.
    ViewRect granted(0, 0, width, height);
    view->onSize(&granted);
    return kResultOk;
}

tresult PLUGIN_API EditorHost::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IPlugFrame::iid))
    {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultOk;
    }
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(&loop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

} // namespace mfk::format
