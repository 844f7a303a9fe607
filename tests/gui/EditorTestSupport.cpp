#include "EditorTestSupport.h"

#include "framework/gui/Toolkit.h"

#include <cstdio>
#include <utility>

namespace mfk::gui::test
{

using namespace Steinberg;
using VSTGUI::CRect;

const ParamDef& testRow(Vst::ParamID id)
{
    for (const ParamDef& row : kTestRows)
        if (row.id == id)
            return row;
    return kTestRows[0];
}

namespace
{
std::string entry(const char* what, Vst::ParamID id, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%s %u %.6f", what, static_cast<unsigned>(id), value);
    return text;
}
} // namespace

TestController::TestController()
{
    registerSettingTable(kTestSettings, std::size(kTestSettings));
}

tresult TestController::registerParameters()
{
    return registerParameterTable(kTestRows, std::size(kTestRows));
}

IPlugView* TestController::createEditor(TestController* controller)
{
    return static_cast<IPlugView*>(new TestEditor(controller, controller->editorsHaveMenuItem));
}

tresult TestController::beginEdit(ParamID id)
{
    if (logging)
        log.push_back("begin " + std::to_string(id));
    return ControllerBaseT::beginEdit(id);
}

tresult TestController::performEdit(ParamID id, ParamValue value)
{
    if (logging)
        log.push_back(entry("perform", id, value));
    return ControllerBaseT::performEdit(id, value);
}

tresult TestController::endEdit(ParamID id)
{
    if (logging)
        log.push_back("end " + std::to_string(id));
    return ControllerBaseT::endEdit(id);
}

tresult PLUGIN_API TestController::setParamNormalized(ParamID id, ParamValue value)
{
    if (logging)
        log.push_back(entry("set", id, value));
    return ControllerBaseT::setParamNormalized(id, value);
}

void PaintProbe::drawRect(VSTGUI::CDrawContext* context, const CRect& updateRect)
{
    ++paints;
    lastArea = updateRect;

    CView::drawRect(context, updateRect);
}

void TestEditor::frameOpened()
{
    ++opened;
    if (auto fault = std::exchange(inOpened, nullptr))
        fault();
}

void TestEditor::frameClosing() noexcept
{
    if (onClosing)
        onClosing(*this);
}

void TestEditor::buildLayout(Frame& f)
{
    ++builds;
    actions = 0;
    ups = polls = 0;
    probe = new PaintProbe(f.bounds);
    f.container->addView(probe);

    auto* title = f.addLabel(CRect(12, 0, 424, 30));
    title->setText("Test editor");
    title->setBold(true);
    title->setFontSize(15);

    auto slider = [&](double x, Vst::ParamID id, const char* caption)
    {
        auto* s = f.template add<VectorVSlider>(CRect(x, 60, x + 40, 236));
        s->setFillDirection(VectorVSlider::FromTop);
        s->setTitle(caption);
        s->setShowTitle(true);
        s->setShowValue(true);
        s->setFillColour(Theme::accent);
        s->setThumbColour(Theme::accent);
        f.bind(s, testRow(id));
        return s;
    };
    left = slider(40, kLeft, "Left");
    right = slider(100, kRight, "Right");
    out = slider(160, kOut, "Out");

    outText = f.template add<VectorValueText>(CRect(220, 60, 300, 84));
    f.bind(outText, testRow(kOut));

    action = f.template add<VectorActionButton>(CRect(220, 100, 320, 130));
    action->setLabel("Action");
    f.addAction(action, [this] { ++actions; });
    amount = f.template add<VectorNumberField>(CRect(220, 150, 276, 176));
    f.bindSetting(amount, kAmount);
    for (int k = 0; k < 3; ++k)
    {
        modes[k] = f.template add<VectorActionButton>(CRect(220 + 44 * k, 190, 260 + 44 * k, 216));
        modes[k]->setLabel(std::to_string(k));
        f.bindSettingChoice(modes[k], kMode, k);
    }
    f.onKey(VSTGUI::VirtualKey::Up,
            [this]
            {
                ++ups;
                return upUsed;
            });
    f.onPoll(
        [this]
        {
            ++polls;
            if (!std::exchange(fetch, false))
                return;
            static_cast<Vst::IEditController*>(controller)->setParamNormalized(kRight, 0.5);
            controller->setSetting(kAmount, 17);
        });

    Frame& page = f.addPage();
    firstPage = page.container;
    page.addLabel(CRect(12, 0, 424, 30))->setText("Overlay");
    field = page.template add<VectorNumberField>(CRect(76, 60, 132, 86));
    page.bind(field, testRow(kSetting));
    // A page made from a page frame still goes into the top container.
    page.addPage().addLabel(CRect(12, 0, 424, 30))->setText("Second");

    if (auto fault = std::exchange(inBuild, nullptr))
        fault();
    if (withMenuItem)
        f.addMenuItem("Overlay\u2026",
                      [this]
                      {
                          if (onMenuItem)
                              onMenuItem();
                          showPage(1);
                      });
}

EditorHostBase::EditorHostBase()
{
    initToolkit(nullptr);
    controller = owned(new TestController);
    controller->initialize(&hostApp);
    controller->setComponentHandler(&handler);
}

EditorHostBase::~EditorHostBase()
{
    // The view goes before the loop and frame it is registered with.
    view = nullptr;
    controller->terminate();
}

TestEditor* EditorHostBase::create()
{
    view = owned(controller->createView(Vst::ViewType::kEditor));
    editor = dynamic_cast<TestEditor*>(view.get());
    if (view)
        view->setFrame(&plugFrame);
    return editor;
}

} // namespace mfk::gui::test
