// The framework's VST 3 editor view over a product's edit controller T: it owns the frame
// while the host keeps it attached, builds the product's pages, binds controls to parameters,
// polls them, and keeps its pixel size in step with the user's zoom and the host's scale.
#pragma once

#include "framework/controller/EditorScale.h"
#include "framework/core/ProcessExit.h"
#include "framework/gui/Frame.h"
#include "framework/gui/ViewRegistry.h"
#include "framework/gui/controls/HamburgerButton.h"
#include "framework/gui/controls/PageCloseButton.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorNumberField.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/coptionmenu.h"
#include "vstgui/lib/cvstguitimer.h"
#include "vstgui/lib/events.h"

#if !defined(_WIN32)
#include "framework/gui/HostRunLoop.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/platform_x11.h"
#endif

#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace mfk::gui
{

// The only kind of host window an editor opens in on this platform.
#if defined(_WIN32)
inline const Steinberg::FIDString kEditorPlatformType = Steinberg::kPlatformTypeHWND;
#else
inline const Steinberg::FIDString kEditorPlatformType = Steinberg::kPlatformTypeX11EmbedWindowID;
#endif

constexpr uint32_t kPollPeriodMs = 33;
constexpr uint32_t kResizeDelayMs = 1;
// How long a button's gestures stay open after its last edit (holdPlainValue). Ardour samples
// a touched parameter every 30 ms and only once its playhead has moved since the last sample,
// so a gesture must span a sample and a process cycle: 250 ms covers cycles of up to 8192
// frames at 44.1 kHz, and is still as short as a quick drag.
constexpr uint32_t kEditHoldMs = 250;

// "150 %" for 1.5.
inline std::string formatPercent(double x)
{
    return std::to_string(std::lround(x * 100.0)) + " %";
}

template <class T>
class PluginView : public Steinberg::Vst::EditorView,
                   public VSTGUI::VSTGUIEditorInterface,
                   public VSTGUI::IControlListener,
                   public Steinberg::IPlugViewContentScaleSupport
{
public:
    using Frame = gui::Frame<T>;
    using ViewRegistry = gui::ViewRegistry<T>;
    using tresult = Steinberg::tresult;

    explicit PluginView(T* controller);
    ~PluginView() noexcept override;

    PluginView(const PluginView&) = delete;
    PluginView& operator=(const PluginView&) = delete;

    // FUnknown
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return EditorView::addRef(); }
    // The last release of a view that is still attached closes it (as removed() does) while
    // the product's part of the view still exists.
    Steinberg::uint32 PLUGIN_API release() override;

    // IPlugView
    tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API canResize() override { return Steinberg::kResultFalse; }

    // IPlugViewContentScaleSupport
    tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

    // IControlListener, for the parameter-bound controls.
    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    // The product builds all of its pages here.
    virtual void buildLayout(Frame& frame) = 0;
    // Called once the frame is open and the controller knows the view is attached.
    virtual void frameOpened() {}
    // Called when the view closes (removed, or released while attached), before the frame and
    // its pages go. It may run from a host's exit handlers: see processExiting().
    virtual void frameClosing() noexcept {}

    // Page 0 is the main page; n >= 1 shows overlay page n over it.
    void showPage(int n);
    void openScaleMenu();
    void requestResizeLater();
    void addPageCloseButtons();
    void applySize(bool notifyHost);

    int32_t getCurrentPage() const { return currentPage; }
    HamburgerButton* getMenuButton() const { return menuButton; }
    double getUserScale() const { return userScale; }
    double getContentScale() const { return contentScale; }
    const ViewRegistry& getRegistry() const { return registry; }
    bool resizePending() const { return resizeTimer != nullptr; }
    bool holdPending() const { return holdTimer != nullptr; }

protected:
    class ScaleMenuListener : public VSTGUI::IControlListener
    {
    public:
        explicit ScaleMenuListener(PluginView* view) : view(view) {}
        void valueChanged(VSTGUI::CControl* /*control*/) override { view->openScaleMenu(); }

    private:
        PluginView* view;
    };

    // Hands the frame's keys to the layout's key actions.
    class KeyHook : public VSTGUI::IKeyboardHook
    {
    public:
        explicit KeyHook(PluginView* view) : view(view) {}
        void onKeyboardEvent(VSTGUI::KeyboardEvent& event, VSTGUI::CFrame* /*frame*/) override
        {
            view->runKeyActions(event);
        }

    private:
        PluginView* view;
    };

    T* controller;
    Steinberg::int32 baseWidth = 466;
    Steinberg::int32 baseHeight = 458;
    double userScale = 1.0;
    double contentScale = 1.0;
    ScaleMenuListener scaleMenuListener;
    HamburgerButton* menuButton = nullptr;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> pollTimer;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> resizeTimer;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> holdTimer;
    ViewRegistry registry;
    int32_t currentPage = 0;
    KeyHook keyHook{this};

    // What the scale menu's result r (separators counted) does.
    void onMenuResult(int32_t r);

private:
    Steinberg::ViewRect pixelRect() const;
    void poll();
    void showValue(VSTGUI::CControl* control, float v);
    void runKeyActions(VSTGUI::KeyboardEvent& event);
    void switchPage(int n);
    void closePage();
    void cancelResize();
    // The controller's hold clock: the held gestures end kEditHoldMs after the last held edit.
    void restartHold();
    void stopHold();
    void teardown();
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> startTimer(uint32_t periodMs,
                                                           VSTGUI::CVSTGUITimer::CallbackFunc fn);
    bool readOnly(VSTGUI::CControl* control) const;

#if !defined(_WIN32)
    // The host's run loop as the toolkit sees it, from the host's IPlugFrame; null when the
    // host offers none.
    VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> hostRunLoop();
    void releaseRunLoop();

    VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> runLoop;
    const Steinberg::Linux::IRunLoop* runLoopHost = nullptr; // the host loop runLoop presents
    bool holdsRunLoop = false;
#endif
};

namespace detail
{
// Equal, or both NaN: a NaN shown stays shown without a redraw per poll.
inline bool sameValue(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
} // namespace detail

template <class T>
PluginView<T>::PluginView(T* controller)
    : EditorView(controller, nullptr), controller(controller), scaleMenuListener(this)
{
    frame = nullptr;
    if (controller)
        userScale = snapEditorScale(controller->editorScale);
    setRect(pixelRect());
}

template <class T> PluginView<T>::~PluginView() noexcept
{
    // A host may release the view without removing it first.
    teardown();
}

template <class T>
Steinberg::tresult PLUGIN_API PluginView<T>::queryInterface(const Steinberg::TUID iid, void** obj)
{
    if (!iid || !obj)
        return Steinberg::kInvalidArgument;
    QUERY_INTERFACE(iid, obj, Steinberg::IPlugViewContentScaleSupport::iid,
                    Steinberg::IPlugViewContentScaleSupport)
    QUERY_INTERFACE(iid, obj, Steinberg::IPlugView::iid, Steinberg::IPlugView)
    return Steinberg::FObject::queryInterface(iid, obj);
}

template <class T> Steinberg::uint32 PLUGIN_API PluginView<T>::release()
{
    if (frame && getRefCount() == 1)
        teardown();
    return EditorView::release();
}

template <class T>
Steinberg::tresult PLUGIN_API PluginView<T>::isPlatformTypeSupported(Steinberg::FIDString type)
{
    return type && std::strcmp(type, kEditorPlatformType) == 0 ? Steinberg::kResultTrue
                                                               : Steinberg::kResultFalse;
}

template <class T>
Steinberg::tresult PLUGIN_API PluginView<T>::attached(void* parent, Steinberg::FIDString type)
{
    using namespace VSTGUI;
    if (isPlatformTypeSupported(type) != Steinberg::kResultTrue || frame)
        return Steinberg::kResultFalse;
#if !defined(_WIN32)
    // Without the host's loop the toolkit would run the window on a thread of its own, beside
    // the host's UI thread.
    auto loop = hostRunLoop();
    if (!loop)
        return Steinberg::kResultFalse;
#endif
    // From now on a host may close the view from its exit handlers.
    watchProcessExit();
    bool opened = false;
    bool announced = false;
    tresult failure = Steinberg::kResultFalse;
    try
    {
        frame = new CFrame(CRect(0, 0, baseWidth, baseHeight), this);
        frame->setBackgroundColor(Theme::background);
        frame->setFocusDrawingEnabled(false);
        frame->enableTooltips(false);
        frame->registerKeyboardHook(&keyHook);
        registry = ViewRegistry();
        currentPage = 0;

        Frame top{frame, nullptr, this, &registry, controller, CRect(0, 0, baseWidth, baseHeight)};
        buildLayout(top);
        registry.subFrames.clear();
        addPageCloseButtons();

        menuButton = new HamburgerButton(CRect(baseWidth - 30, 6, baseWidth - 12, 24),
                                         &scaleMenuListener, -1);
        frame->addView(menuButton);

        const double stored = snapEditorScale(controller ? controller->editorScale : 1.0);
        const bool changed = stored != userScale;
        userScale = stored;
        applySize(changed);

#if defined(_WIN32)
        opened = frame->open(parent);
#else
        X11::FrameConfig config;
        config.runLoop = loop;
        // Timers made while attached run on the host's loop.
        X11::RunLoop::init(loop);
        holdsRunLoop = true;
        opened = frame->open(parent, PlatformType::kDefaultNative, &config);
#endif
        if (opened)
        {
            pollTimer =
                makeOwned<CVSTGUITimer>([this](CVSTGUITimer*) { poll(); }, kPollPeriodMs, true);
            const tresult result = CPluginView::attached(parent, type);
            announced = true;
            if (controller)
                controller->setHoldClock(this, [this] { restartHold(); });
            frameOpened();
            return result;
        }
    }
    catch (const std::bad_alloc&)
    {
        failure = Steinberg::kOutOfMemory;
    }
    catch (...)
    {
        failure = Steinberg::kInternalError;
    }
    // Everything made in this call goes; the host may try again.
    if (opened)
    {
        teardown();
        if (announced)
            CPluginView::removed();
    }
    else
    {
        pollTimer = nullptr;
        menuButton = nullptr;
        registry.forgetViews();
        if (frame)
        {
            frame->unregisterKeyboardHook(&keyHook);
            frame->forget();
        }
        frame = nullptr;
        registry = ViewRegistry();
#if !defined(_WIN32)
        releaseRunLoop();
#endif
    }
    return failure;
}

template <class T> Steinberg::tresult PLUGIN_API PluginView<T>::removed()
{
    teardown();
    return CPluginView::removed();
}

template <class T> void PluginView<T>::teardown()
{
    if (frame)
        frameClosing();
    if (pollTimer)
    {
        pollTimer->stop();
        pollTimer = nullptr;
    }
    cancelResize();
    stopHold();
    // The view tree owns these; the lists only go before the views they point at.
    registry.forgetViews();
    menuButton = nullptr;
    if (frame)
    {
        VSTGUI::CFrame* closing = frame;
        frame = nullptr;
        closing->unregisterKeyboardHook(&keyHook);
        closing->close();
    }
    registry = ViewRegistry();
#if !defined(_WIN32)
    releaseRunLoop();
#endif
}

template <class T>
Steinberg::tresult PLUGIN_API PluginView<T>::setContentScaleFactor(ScaleFactor factor)
{
    if (!(factor > 0.0f) || !(factor < 1000000.0f))
        return Steinberg::kResultFalse;
    const double widened = factor;
    if (widened == contentScale)
        return Steinberg::kResultTrue;
    contentScale = widened;
    applySize(false);
    requestResizeLater();
    return Steinberg::kResultTrue;
}

template <class T> Steinberg::ViewRect PluginView<T>::pixelRect() const
{
    const double total = contentScale * userScale;
    return Steinberg::ViewRect(0, 0, static_cast<Steinberg::int32>(std::lround(baseWidth * total)),
                               static_cast<Steinberg::int32>(std::lround(baseHeight * total)));
}

template <class T> void PluginView<T>::applySize(bool notifyHost)
{
    const double total = contentScale * userScale;
    const Steinberg::ViewRect r = pixelRect();
    if (frame)
    {
        if (frame->getZoom() != total)
            frame->setZoom(total);
        frame->setSize(r.getWidth(), r.getHeight());
    }
    setRect(r);
    if (notifyHost && plugFrame)
    {
        cancelResize();
        Steinberg::ViewRect request = r;
        plugFrame->resizeView(this, &request);
    }
}

template <class T> void PluginView<T>::cancelResize()
{
    if (!resizeTimer)
        return;
    resizeTimer->stop();
    resizeTimer = nullptr;
}

template <class T> void PluginView<T>::stopHold()
{
    if (holdTimer)
    {
        holdTimer->stop();
        holdTimer = nullptr;
    }
    // What the editor held ends with it.
    if (controller)
        controller->releaseHoldClock(this);
}

template <class T> void PluginView<T>::restartHold()
{
    if (holdTimer)
        holdTimer->stop();
    holdTimer = startTimer(kEditHoldMs,
                           [this](VSTGUI::CVSTGUITimer* timer)
                           {
                               // The host may remove or release the view inside endEdit.
                               Steinberg::IPtr<Steinberg::IPlugView> keep(this);
                               timer->stop();
                               holdTimer = nullptr;
                               controller->endHeldEdits();
                           });
    // Without a loop to end them later, they end now.
    if (!holdTimer)
        controller->endHeldEdits();
}

template <class T> void PluginView<T>::requestResizeLater()
{
    cancelResize();
    if (!plugFrame)
        return;
    resizeTimer = startTimer(kResizeDelayMs,
                             [this](VSTGUI::CVSTGUITimer*)
                             {
                                 // The host may remove or release the view inside resizeView.
                                 Steinberg::IPtr<Steinberg::IPlugView> keep(this);
                                 cancelResize();
                                 if (!frame || !plugFrame)
                                     return;
                                 Steinberg::ViewRect request = pixelRect();
                                 plugFrame->resizeView(this, &request);
                             });
}

template <class T>
VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer>
PluginView<T>::startTimer(uint32_t periodMs, VSTGUI::CVSTGUITimer::CallbackFunc fn)
{
#if defined(_WIN32)
    return VSTGUI::makeOwned<VSTGUI::CVSTGUITimer>(std::move(fn), periodMs, true);
#else
    // A timer starts on the loop the toolkit knows at that moment; before the first attach
    // that is the host's only while this scope holds it.
    auto loop = hostRunLoop();
    if (!loop)
        return nullptr;
    VSTGUI::X11::RunLoop::init(loop);
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> timer;
    try
    {
        timer = VSTGUI::makeOwned<VSTGUI::CVSTGUITimer>(std::move(fn), periodMs, true);
    }
    catch (...)
    {
        VSTGUI::X11::RunLoop::exit();
        throw;
    }
    VSTGUI::X11::RunLoop::exit();
    return timer;
#endif
}

#if !defined(_WIN32)
template <class T> VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop> PluginView<T>::hostRunLoop()
{
    if (!plugFrame)
        return nullptr;
    Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> hostLoop(plugFrame);
    if (!hostLoop)
        return nullptr;
    if (!runLoop || runLoopHost != hostLoop.get())
    {
        runLoop = adaptHostRunLoop(hostLoop.get());
        runLoopHost = hostLoop.get();
    }
    return runLoop;
}

template <class T> void PluginView<T>::releaseRunLoop()
{
    if (holdsRunLoop)
        VSTGUI::X11::RunLoop::exit();
    holdsRunLoop = false;
    // Timers and windows keep the adapter as long as they are registered with it.
    runLoop = nullptr;
    runLoopHost = nullptr;
}
#endif

template <class T> bool PluginView<T>::readOnly(VSTGUI::CControl* control) const
{
    return !controller || !control ||
           controller->isParameterReadOnly(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
}

template <class T> void PluginView<T>::valueChanged(VSTGUI::CControl* control)
{
    if (readOnly(control))
        return;
    const auto id = static_cast<Steinberg::Vst::ParamID>(control->getTag());
    const double v = control->getValue();
    static_cast<Steinberg::Vst::IEditController*>(controller)->setParamNormalized(id, v);
    controller->performEdit(id, v);
}

template <class T> void PluginView<T>::controlBeginEdit(VSTGUI::CControl* control)
{
    if (!readOnly(control))
        controller->beginEdit(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
}

template <class T> void PluginView<T>::controlEndEdit(VSTGUI::CControl* control)
{
    if (!readOnly(control))
        controller->endEdit(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
}

template <class T> void PluginView<T>::showValue(VSTGUI::CControl* control, float v)
{
    const float shown = control->getValue();
    if (detail::sameValue(shown, v))
        return;
    control->setValue(v);
    // A value off the control's step grid snaps to the value already shown: no redraw, or an
    // idle editor would repaint that control on every poll.
    if (!detail::sameValue(control->getValue(), shown))
        control->invalid();
}

template <class T> void PluginView<T>::poll()
{
    if (!controller)
        return;
    // First what the layout fetches or shows of its own, so that the controls show it at once.
    for (size_t i = 0; i < registry.pollActions.size(); ++i)
    {
        const PageAction& a = registry.pollActions[i];
        if (a.page < 0 || a.page == currentPage)
            a.action();
    }
    auto* edit = static_cast<Steinberg::Vst::IEditController*>(controller);
    for (size_t i = 0; i < registry.controls.size(); ++i)
    {
        VSTGUI::CControl* control = registry.controls[i];
        const auto v = static_cast<float>(
            edit->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(control->getTag())));
        if (!control->isEditing())
            showValue(control, v);
    }
    for (const SettingControl& s : registry.settingControls)
    {
        const SettingDef* def = controller->findSetting(s.id);
        if (def && !s.control->isEditing())
            showValue(s.control,
                      static_cast<float>(settingNormalized(*def, controller->getSetting(s.id))));
    }
    for (const SettingChoice& s : registry.settingChoices)
        showChosen(s.button, controller->getSetting(s.id) == s.plain);
}

template <class T> void PluginView<T>::runKeyActions(VSTGUI::KeyboardEvent& event)
{
    if (event.type != VSTGUI::EventType::KeyDown)
        return;
    for (size_t i = 0; i < registry.keyActions.size(); ++i)
    {
        const KeyAction& k = registry.keyActions[i];
        if (k.key == event.virt && k.action && k.action())
        {
            event.consumed = true;
            return;
        }
    }
}

template <class T> void PluginView<T>::showPage(int n)
{
    if (n < 0 || n > static_cast<int>(registry.pages.size()) || n == currentPage)
        return;
    switchPage(n);
}

template <class T> void PluginView<T>::closePage()
{
    if (currentPage != 0)
        switchPage(0);
}

template <class T> void PluginView<T>::switchPage(int n)
{
    if (frame && frame->getFocusView())
        frame->setFocusView(nullptr);
    const auto commitTyping = [](VSTGUI::CControl* control)
    {
        auto* field = dynamic_cast<VectorNumberField*>(control);
        if (field && field->getPlatformTextEdit())
            field->looseFocus();
    };
    for (size_t i = 0; i < registry.controls.size(); ++i)
        commitTyping(registry.controls[i]);
    for (size_t i = 0; i < registry.settingControls.size(); ++i)
        commitTyping(registry.settingControls[i].control);
    currentPage = n;
    for (size_t i = 0; i < registry.pages.size(); ++i)
        registry.pages[i]->setVisible(static_cast<int>(i) + 1 == n);
    if (menuButton)
        menuButton->setVisible(n == 0);
    for (size_t i = 0; i < registry.showActions.size(); ++i)
        if (registry.showActions[i].page == n)
            registry.showActions[i].action();
    if (frame)
        frame->invalid();
}

template <class T> void PluginView<T>::addPageCloseButtons()
{
    using VSTGUI::CRect;
    for (auto* page : registry.pages)
    {
        registry.listeners.push_back(std::make_unique<ActionListener>([this] { closePage(); }));
        page->addView(new PageCloseButton(CRect(baseWidth - 30, 6, baseWidth - 12, 24),
                                          registry.listeners.back().get(), -1));
    }
}

template <class T> void PluginView<T>::openScaleMenu()
{
    using namespace VSTGUI;
    if (!frame || !menuButton)
        return;
    auto menu = makeOwned<COptionMenu>();
    for (const auto& item : registry.menuItems)
        menu->addEntry(UTF8String(item.title));
    if (!registry.menuItems.empty())
        menu->addSeparator();
    for (double step : kScaleSteps)
        menu->addEntry(UTF8String(formatPercent(step)), -1,
                       step == userScale ? CMenuItem::kChecked : CMenuItem::kNoFlags);
    menu->addSeparator();
    menu->addEntry(UTF8String("Effective: " + formatPercent(contentScale * userScale)), -1,
                   CMenuItem::kDisabled);
    const CRect button = menuButton->getViewSize();
    menu->popup(frame, CPoint(button.left, button.bottom + 2),
                [this](COptionMenu* chosen)
                {
                    Steinberg::IPtr<Steinberg::IPlugView> keep(this);
                    onMenuResult(chosen->getLastResult());
                });
}

template <class T> void PluginView<T>::onMenuResult(int32_t r)
{
    const auto n = static_cast<int32_t>(registry.menuItems.size());
    if (r < 0)
        return;
    if (r < n)
    {
        // The action may tear the registry down.
        const auto action = registry.menuItems[static_cast<size_t>(r)].action;
        if (action)
            action();
        return;
    }
    if (n > 0)
        r -= n + 1;
    if (r < 0 || r >= static_cast<int32_t>(kScaleSteps.size()))
        return;
    const double s = snapEditorScale(kScaleSteps[static_cast<size_t>(r)]);
    if (s == userScale)
        return;
    userScale = s;
    if (controller)
        controller->editorScale = snapEditorScale(s);
    applySize(true);
}

} // namespace mfk::gui
