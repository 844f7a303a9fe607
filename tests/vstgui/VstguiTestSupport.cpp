#include "VstguiTestSupport.h"

#include <cstdio>

using namespace VSTGUI;

namespace vgtest
{

OffscreenFixture::OffscreenFixture(const CRect& size, double zoom)
    : frame(new CFrame(size, nullptr))
{
    frame->setZoom(zoom);
    off = std::make_unique<Offscreen::OffscreenFrame>(frame);
}

OffscreenFixture::~OffscreenFixture()
{
    frame->close();
    off.reset();
}

void RecordingListener::valueChanged(CControl* control)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "change %.3f", control->getValue());
    log.emplace_back(buffer);
}

void RecordingListener::controlBeginEdit(CControl*)
{
    log.emplace_back("begin");
}
void RecordingListener::controlEndEdit(CControl*)
{
    log.emplace_back("end");
}

RecordingView::RecordingView(const CRect& size, std::vector<std::string>* log, std::string name)
    : CControl(size), log(log), name(std::move(name))
{
}

void RecordingView::record(const std::string& what, const CPoint* where)
{
    std::string entry = name + " " + what;
    if (where)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof(buffer), " %g,%g", where->x, where->y);
        entry += buffer;
        lastPosition = *where;
    }
    log->push_back(entry);
}

void RecordingView::onMouseDownEvent(MouseDownEvent& event)
{
    record("down", &event.mousePosition);
    event.consumed = true;
}

void RecordingView::onMouseMoveEvent(MouseMoveEvent& event)
{
    record("move", &event.mousePosition);
    event.consumed = true;
}

void RecordingView::onMouseUpEvent(MouseUpEvent& event)
{
    record("up", &event.mousePosition);
    event.consumed = true;
}

void RecordingView::onMouseEnterEvent(MouseEnterEvent&)
{
    record("enter");
}
void RecordingView::onMouseExitEvent(MouseExitEvent&)
{
    record("exit");
}

void RecordingView::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type == EventType::KeyDown)
        record("key");
}

void RecordingView::takeFocus()
{
    record("takeFocus");
}
void RecordingView::looseFocus()
{
    record("looseFocus");
}

RecordingContainer::RecordingContainer(const CRect& size, std::vector<std::string>* log,
                                       std::string name)
    : CViewContainer(size), log(log), name(std::move(name))
{
}

void RecordingContainer::onMouseEnterEvent(MouseEnterEvent&)
{
    log->push_back(name + " enter");
}
void RecordingContainer::onMouseExitEvent(MouseExitEvent&)
{
    log->push_back(name + " exit");
}

std::string imagePath(const std::string& name)
{
    return std::string(MFK_TEST_IMAGE_DIR) + "/vstgui-" + name + ".png";
}

} // namespace vgtest
