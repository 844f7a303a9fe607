// A small product for the editor framework's tests: a controller over four parameters and two
// settings that logs the edit calls it receives, and an editor with bound sliders, a read-only
// slider, an action button, controls of the settings, a paint probe and two overlay pages, one
// of them with a number field.
#pragma once

#include "framework/controller/ControllerBase.h"
#include "framework/gui/PluginView.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "framework/gui/controls/VectorVSlider.h"
#include "framework/gui/controls/VectorValueText.h"
#include "host/HostKit.h"

#include <array>
#include <string>
#include <vector>

namespace mfk::gui::test
{

constexpr Steinberg::Vst::ParamID kLeft = 100;    // automatable, 0..8
constexpr Steinberg::Vst::ParamID kRight = 101;   // automatable, 0..8
constexpr Steinberg::Vst::ParamID kSetting = 120; // hidden, 1..127
constexpr Steinberg::Vst::ParamID kOut = 130;     // read-only output, -1..8

inline constexpr ParamDef kTestRows[] = {
    {kLeft, u"Left", 4, u"", 0, ParamKind::Stepped, 0, 8, 1, 4, ParamDispatch::Sampled, 0,
     ParamAccess::Automatable},
    {kRight, u"Right", 5, u"", 0, ParamKind::Stepped, 0, 8, 1, 2, ParamDispatch::Sampled, 0,
     ParamAccess::Automatable},
    {kSetting, u"Setting", 7, u"", 0, ParamKind::Stepped, 1, 127, 1, 16, ParamDispatch::Setting, 0,
     ParamAccess::Hidden},
    {kOut, u"Out", 3, u"", 0, ParamKind::Stepped, -1, 8, 1, -1, ParamDispatch::Sampled, 0,
     ParamAccess::Output},
};

// Two settings outside the host's parameters.
constexpr Steinberg::Vst::ParamID kAmount = 150; // 0..20, default 5
constexpr Steinberg::Vst::ParamID kMode = 151;   // 0..2, default 0
inline constexpr SettingDef kTestSettings[] = {
    {kAmount, "Amount", 0, 20, 5},
    {kMode, "Mode", 0, 2, 0},
};

const ParamDef& testRow(Steinberg::Vst::ParamID id);

class TestEditor;

// Logs "begin <id>", "set <id> <value>", "perform <id> <value>" and "end <id>" in call order.
class TestController : public ControllerBaseT<TestController>
{
public:
    TestController();
    Steinberg::tresult registerParameters() override;
    bool isMidiThruEnabled() override { return false; }
    static Steinberg::IPlugView* createEditor(TestController* controller);

    Steinberg::tresult beginEdit(ParamID id) override;
    Steinberg::tresult performEdit(ParamID id, ParamValue value) override;
    Steinberg::tresult endEdit(ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;

    std::vector<std::string> log;
    bool logging = true;
    // Whether editors made from now on register their menu item.
    bool editorsHaveMenuItem = true;
};

// Counts its paints and remembers the area of the last one (frame base units).
class PaintProbe : public VSTGUI::CView
{
public:
    explicit PaintProbe(const VSTGUI::CRect& size) : CView(size) { setMouseEnabled(false); }
    void drawRect(VSTGUI::CDrawContext* context, const VSTGUI::CRect& updateRect) override;
    void draw(VSTGUI::CDrawContext* /*context*/) override { setDirty(false); }

    int paints = 0;
    VSTGUI::CRect lastArea;
};

class TestEditor : public PluginView<TestController>
{
public:
    TestEditor(TestController* controller, bool withMenuItem)
        : PluginView(controller), withMenuItem(withMenuItem)
    {
    }
    void buildLayout(Frame& frame) override;
    using PluginView::onMenuResult;
    void frameOpened() override;
    void frameClosing() noexcept override;

    // Filled by every build.
    PaintProbe* probe = nullptr;
    VectorVSlider* left = nullptr;
    VectorVSlider* right = nullptr;
    VectorVSlider* out = nullptr;
    VectorValueText* outText = nullptr;
    VectorActionButton* action = nullptr;
    VectorNumberField* field = nullptr;
    // On the main page: the amount setting, and one button per mode.
    VectorNumberField* amount = nullptr;
    std::array<VectorActionButton*, 3> modes{};
    VSTGUI::CViewContainer* firstPage = nullptr;
    int actions = 0;
    // The Up key action: how often it ran, and whether it uses the key.
    int ups = 0;
    bool upUsed = true;
    // The poll action: how often it ran; when fetch is set, the values it puts into the
    // controller (right slider, amount setting) as a poll action that fetches them would.
    int polls = 0;
    bool fetch = false;
    int builds = 0;
    int opened = 0;
    // Runs inside the menu item's action, before the page is shown.
    std::function<void()> onMenuItem;
    // Run at the end of the next build and in the next frameOpened; may throw.
    std::function<void()> inBuild, inOpened;
    // Run in every frameClosing.
    std::function<void(TestEditor&)> onClosing;

private:
    bool withMenuItem;
};

// A host around one controller and the editor views made through it, with its window frame,
// run loop and component handler.
struct EditorHostBase
{
    EditorHostBase();
    ~EditorHostBase();
    EditorHostBase(const EditorHostBase&) = delete;
    EditorHostBase& operator=(const EditorHostBase&) = delete;

    // A new view from createView("editor"), given the host's frame.
    TestEditor* create();

    Steinberg::Vst::HostApplication hostApp;
    mfk::host::ComponentHandler handler;
    mfk::host::RunLoop loop;
    mfk::host::PlugFrame plugFrame{&loop};
    Steinberg::IPtr<TestController> controller;
    Steinberg::IPtr<Steinberg::IPlugView> view;
    TestEditor* editor = nullptr;
};

inline VSTGUI::CRect rectOf(const VSTGUI::CView* view)
{
    return view->getViewSize();
}

// The centre of view in frame base units (views of the editor sit in the frame or a page of
// the frame's full size).
inline VSTGUI::CPoint centreOf(const VSTGUI::CView* view)
{
    return view->getViewSize().getCenter();
}

} // namespace mfk::gui::test
