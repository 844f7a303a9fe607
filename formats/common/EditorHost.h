// The editor's side of an in-process host, on the UI thread: the controller's "editor" view
// opened in a window of the face's (X11), an IPlugFrame that offers the face's run loop and
// hands the view's resize requests to the face, and a component handler that hands the
// controller's edits to the face.
#pragma once

#include "formats/common/RunLoop.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <functional>
#include <string>

namespace mfk::format
{

// What the controller tells its host, each call handed to the face's function when it has one.
// It must outlive the controller it is given to, which releases it when it lets it go.
class EditHandler final : public Steinberg::Vst::IComponentHandler,
                          public Steinberg::Vst::IComponentHandler2
{
public:
    std::function<void(Steinberg::Vst::ParamID)> onBegin, onEnd;
    std::function<void(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue)> onPerform;
    std::function<void(Steinberg::int32 flags)> onRestart;
    std::function<void(bool dirty)> onDirty;

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue normalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    // No second editor and no grouping of edits: an edit stands for itself.
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API startGroupEdit() override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API finishGroupEdit() override { return Steinberg::kResultOk; }

    // Lives as long as its owner.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class EditorHost final : public Steinberg::IPlugFrame
{
public:
    // The view asks for a new size; the face resizes its window and answers whether it did
    // (the host then tells the view its new size).
    using ResizeFunc = std::function<bool(int width, int height)>;

    EditorHost(Steinberg::Vst::IEditController* controller, RunLoop& loop);
    ~EditorHost(); // closes the view
    EditorHost(const EditorHost&) = delete;
    EditorHost& operator=(const EditorHost&) = delete;

    // Creates the controller's "editor" view and attaches it to the X11 window parent; its
    // size is then in width and height. False with a line in error.
    bool open(unsigned long parentWindow, int& width, int& height, std::string& error);
    void close();
    bool isOpen() const { return view; }
    Steinberg::IPlugView* plugView() const { return view.get(); }

    ResizeFunc onResize;

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    // Also answers Steinberg::Linux::IRunLoop with the loop. Lives as long as its owner.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Steinberg::Vst::IEditController* controller;
    RunLoop& loop;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    bool attached = false;
};

} // namespace mfk::format
