#include "EditorTestSupport.h"

#include "framework/gui/PluginView.h"
#include "framework/gui/Toolkit.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "framework/gui/controls/VectorScrollList.h"
#include "product/BarvoxProcessor.h"

#include "vstgui/lib/cframe.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cstdio>

using namespace Steinberg;

namespace vxm::barvox::test
{

// Every early return leaves editor and off null, which is what makes ok() false.
EditorFixture::EditorFixture(double scale) : controller(owned(new BarvoxController))
{
    if (controller->initialize(&host) != kResultOk)
        return;
    controller->setComponentHandler(&handler);
    // Set ahead of createView so that the view finds the scale already in place.
    controller->editorScale = scale;
    view = owned(controller->createView(Vst::ViewType::kEditor));
    if (!view)
        return;
    view->setFrame(&plugFrame);
    if (view->attached(nullptr, mfk::gui::kEditorPlatformType) != kResultOk)
        return;
    editor = dynamic_cast<BarvoxEditor*>(view.get());
    if (editor && editor->getFrame())
        off = std::make_unique<VSTGUI::Offscreen::OffscreenFrame>(editor->getFrame());
}

EditorFixture::~EditorFixture()
{
    // off was built on the editor's frame, so it goes before removed() takes the view down.
    off.reset();
    if (view)
    {
        view->removed();
        view->setFrame(nullptr);
    }
    // A plain pointer into the object view owns, cleared before that reference is dropped.
    editor = nullptr;
    view = nullptr;
    if (controller)
    {
        controller->setComponentHandler(nullptr);
        controller->terminate();
    }
    controller = nullptr;
    // Comes last, once the view and the controller have been released.
    mfk::gui::shutdownToolkit();
}

void EditorFixture::poll()
{
    loop.advance(mfk::gui::kPollPeriodMs);
}

void EditorFixture::endHold()
{
    loop.advance(mfk::gui::kEditHoldMs);
}

void EditorFixture::setFromHost(uint32_t id, double plain)
{
    // The id must be a known parameter, because findParam's result is dereferenced unchecked.
    controller->setParamNormalized(id, mfk::normalizedFromPlain(*findParam(id), plain));
}

double EditorFixture::plain(uint32_t id)
{
    return controller->getPlainValue(*findParam(id));
}

void EditorFixture::click(double x, double y)
{
    off->click(off->toPixels(VSTGUI::CPoint(x, y)));
}

void EditorFixture::drag(double x, double y, double toX, double toY, int steps)
{
    off->mouseMove(off->toPixels(VSTGUI::CPoint(x, y)));
    off->mouseDown(off->toPixels(VSTGUI::CPoint(x, y)));
    // Starts at 1 because the press already happened at the start point; i == steps lands exactly
    // on the target. From x = 10 to 50 in 8 steps the moves go to 15, 20 and so on up to 50.
    for (int i = 1; i <= steps; ++i)
        off->mouseMove(
            off->toPixels(VSTGUI::CPoint(x + (toX - x) * i / steps, y + (toY - y) * i / steps)),
            VSTGUI::MouseButton::Left);
    off->mouseUp(off->toPixels(VSTGUI::CPoint(toX, toY)));
}

bool EditorFixture::wheel(double x, double y, double delta)
{
    return off->wheel(off->toPixels(VSTGUI::CPoint(x, y)), delta);
}

std::string EditorFixture::calls() const
{
    std::string out;
    for (const auto& c : handler.calls)
    {
        char buffer[48];
        switch (c.kind)
        {
        case mfk::host::ComponentHandler::Call::Begin:
            std::snprintf(buffer, sizeof(buffer), "B%u ", static_cast<unsigned>(c.id));
            break;
        case mfk::host::ComponentHandler::Call::Perform:
            // Four significant digits keep expected strings short: 0.123456 reads 0.1235.
            std::snprintf(buffer, sizeof(buffer), "P%u=%.4g ", static_cast<unsigned>(c.id),
                          c.value);
            break;
        case mfk::host::ComponentHandler::Call::End:
            std::snprintf(buffer, sizeof(buffer), "E%u ", static_cast<unsigned>(c.id));
            break;
        case mfk::host::ComponentHandler::Call::GroupStart:
            std::snprintf(buffer, sizeof(buffer), "[ ");
            break;
        case mfk::host::ComponentHandler::Call::GroupFinish:
            std::snprintf(buffer, sizeof(buffer), "] ");
            break;
        default:
            std::snprintf(buffer, sizeof(buffer), "R%d ", static_cast<int>(c.flags));
            break;
        }
        out += buffer;
    }
    // Each entry ends in a space, so the last one is cut; pop_back on an empty string would be
    // undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}

bool EditorFixture::render(const std::string& name)
{
    return off->render() && off->writePNG(imagePath(name));
}

ProcessorSide::ProcessorSide(EditorFixture& f) : f(f)
{
    const IPtr<FUnknown> made = owned(BarvoxProcessor::createInstance(nullptr));
    component = FUnknownPtr<Vst::IComponent>(made);
    processor = FUnknownPtr<Vst::IAudioProcessor>(component);
    processorPoint = FUnknownPtr<Vst::IConnectionPoint>(component);
    controllerPoint =
        FUnknownPtr<Vst::IConnectionPoint>(static_cast<Vst::IEditController*>(f.controller.get()));
    // component needs no test of its own: processor was queried from it and would be null too.
    if (!processor || !processorPoint || !controllerPoint ||
        component->initialize(&f.host) != kResultOk)
        return;
    mfk::host::connect(processorPoint, controllerPoint);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000.0};
    // VST 3 wants the setup while the component is inactive, hence this order; active stays false
    // if either call fails.
    active =
        processor->setupProcessing(setup) == kResultOk && component->setActive(true) == kResultOk;
}

// Undoes the constructor in reverse. The fixture must outlive this object, whose component was
// initialised with the fixture's host.
ProcessorSide::~ProcessorSide()
{
    if (active)
        component->setActive(false);
    if (processorPoint && controllerPoint)
        mfk::host::disconnect(processorPoint, controllerPoint);
    if (component)
        component->terminate();
}

void ProcessorSide::set(uint32_t id, double plain)
{
    block.inParams.add(id, 0, mfk::normalizedFromPlain(*findParam(id), plain));
}

std::vector<std::pair<int, int>> ProcessorSide::play(int channel, int cc, int value)
{
    Vst::ParamID thru = 0;
    f.controller->getMidiControllerAssignment(0, static_cast<int16>(channel),
                                              static_cast<Vst::CtrlNumber>(cc), thru);
    // Maps 0..127 to 0..1, so 127 gives 1.0 and 64 about 0.504.
    block.inParams.add(thru, 1, value / 127.0);
    processor->process(block.prepare(64));
    // Emptied so that the next call feeds only its own change.
    block.inParams.clear();
    std::vector<std::pair<int, int>> sent;
    // Other event types and other channels are skipped; repeats stay, in the order sent.
    for (const Vst::Event& e : block.outEvents.events())
        if (e.type == Vst::Event::kLegacyMIDICCOutEvent && e.midiCCOut.channel == 0)
            sent.emplace_back(e.midiCCOut.controlNumber, e.midiCCOut.value);
    return sent;
}

bool EditorFixture::renderScales(const std::string& name)
{
    VSTGUI::CFrame* frame = editor->getFrame();
    const double zoom = frame->getZoom();
    bool ok = true;
    for (const int percent : {100, 200})
    {
        frame->setZoom(percent / 100.0);
        frame->setSize(466.0 * percent / 100, 458.0 * percent / 100);
        ok = render(name + "-" + std::to_string(percent)) && ok;
    }
    frame->setZoom(zoom);
    frame->setSize(466 * zoom, 458 * zoom);
    // The last render is at the frame's own zoom again, for the pixels a test reads next.
    return off->render() && ok;
}

VSTGUI::CPoint EditorFixture::centreOf(const VSTGUI::CView* view)
{
    VSTGUI::CPoint c = view->getViewSize().getCenter();
    return view->localToFrame(c);
}

void EditorFixture::clickView(const VSTGUI::CView* view)
{
    if (auto* content = view->getParentView())
        if (auto* list = dynamic_cast<mfk::gui::VectorScrollList*>(content->getParentView()))
            list->scrollToShow(view->getViewSize());
    const VSTGUI::CPoint c = centreOf(view);
    click(c.x, c.y);
}

bool EditorFixture::retype(mfk::gui::VectorNumberField* field, const char* text)
{
    clickView(field);
    if (!field->isTextEditOpen())
        return false;
    // The open editor holds the current number; select-all is not assumed.
    for (int i = 0; i < 4; ++i)
        off->key(VSTGUI::VirtualKey::Back);
    type(text);
    off->key(VSTGUI::VirtualKey::Return);
    return true;
}

bool EditorFixture::openPage(size_t index, const std::string& title, int page)
{
    const auto& items = editor->getRegistry().menuItems;
    if (index >= items.size() || items[index].title != title)
        return false;
    items[index].action();
    return editor->getCurrentPage() == page;
}

void setManualFromHost(EditorFixture& f, int manual, const Positions& p)
{
    for (int j = 0; j < kDrawbars; ++j)
        f.setFromHost((manual ? kParamDrawbarB : kParamDrawbarA) + j, p[j]);
}

Positions manualOf(EditorFixture& f, int manual)
{
    Positions p{};
    for (int j = 0; j < kDrawbars; ++j)
        p[j] = static_cast<int>(f.plain((manual ? kParamDrawbarB : kParamDrawbarA) + j));
    return p;
}

Positions digitsOf(const char* notation)
{
    Positions p{};
    int j = 0;
    for (const char* c = notation; *c && j < kDrawbars; ++c)
        if (*c != ' ')
            p[j++] = *c - '0';
    return p;
}

bool sameColour(const VSTGUI::CColor& a, const VSTGUI::CColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

std::string imagePath(const std::string& name)
{
    return std::string(MFK_TEST_IMAGE_DIR) + "/" + name + ".png";
}

} // namespace vxm::barvox::test
