// Shared pieces of the GUI tests: a listener that records what a control tells it, and a
// minimal concrete control over the toolkit's control base.
#pragma once

#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/Fonts.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorControlBase.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/icontrollistener.h"
#include "vstgui/lib/platform/offscreen.h"

#include <functional>
#include <memory>
#include <string>

namespace mfk::gui::test
{

// Records "B" for begin edit, "V<value>" for a value change and "E" for end edit.
class RecordingListener : public VSTGUI::IControlListener
{
public:
    void valueChanged(VSTGUI::CControl* control) override
    {
        calls += "V";
        lastValue = control->getValue();
        ++changes;
    }
    void controlBeginEdit(VSTGUI::CControl*) override { calls += "B"; }
    void controlEndEdit(VSTGUI::CControl*) override { calls += "E"; }

    std::string calls;
    float lastValue = -1.0f;
    int changes = 0;
};

// Keys step by 0.01 and the wheel by 0.02, as the slider does.
class TestControl : public VectorControlBase
{
public:
    using VectorControlBase::VectorControlBase;

    // The body in the control rectangle, accent while the focus shows; the title above it.
    void draw(VSTGUI::CDrawContext* context) override
    {
        beginVectorDraw(context);
        fillRoundRect(context, getControlRect(), 3, isFocusShown() ? Theme::accent : Theme::track);
        if (showTitle)
        {
            auto font = uiFont(kSmallTextSize);
            const auto size = getViewSize();
            drawText(context, title,
                     VSTGUI::CRect(size.left, size.top, size.right, size.top + kStripHeight),
                     VSTGUI::kCenterText, font, Theme::textDim);
        }
        setDirty(false);
    }
    void onKeyboardEvent(VSTGUI::KeyboardEvent& event) override { handleKeyStep(event, 0.01); }
    void onMouseWheelEvent(VSTGUI::MouseWheelEvent& event) override
    {
        handleWheelStep(event, 0.02);
    }
    double valueAreaHeight() const override
    {
        return valueArea < 0 ? VectorControlBase::valueAreaHeight() : valueArea;
    }

    using VectorControlBase::applyUserValue;
    using VectorControlBase::getControlRect;

    double valueArea = -1; // below 0: the base's rule
};

// A view that runs a drawing function, so helpers can be drawn on a frame.
class DrawView : public VSTGUI::CView
{
public:
    DrawView(const VSTGUI::CRect& size, std::function<void(VSTGUI::CDrawContext*)> fn)
        : CView(size), fn(std::move(fn))
    {
    }
    void draw(VSTGUI::CDrawContext* context) override
    {
        fn(context);
        setDirty(false);
    }

private:
    std::function<void(VSTGUI::CDrawContext*)> fn;
};

// A frame of the given size with one background colour, shown off-screen.
struct OffscreenFixture
{
    OffscreenFixture(VSTGUI::CCoord width, VSTGUI::CCoord height, VSTGUI::CColor background)
        : frame(VSTGUI::makeOwned<VSTGUI::CFrame>(VSTGUI::CRect(0, 0, width, height), nullptr))
    {
        frame->setBackgroundColor(background);
        offscreen = std::make_unique<VSTGUI::Offscreen::OffscreenFrame>(frame);
    }
    ~OffscreenFixture() { offscreen.reset(); }

    // Adds a view covering the whole frame that runs fn.
    void draw(std::function<void(VSTGUI::CDrawContext*)> fn)
    {
        VSTGUI::CRect all;
        frame->getSize(all);
        frame->addView(new DrawView(VSTGUI::CRect(0, 0, all.getWidth() / frame->getZoom(),
                                                  all.getHeight() / frame->getZoom()),
                                    std::move(fn)));
    }

    // Renders and writes the image as <name>.png into the test image folder.
    bool render(const std::string& name)
    {
        if (!offscreen->render())
            return false;
        offscreen->writePNG(std::string(MFK_TEST_IMAGE_DIR) + "/" + name + ".png");
        return true;
    }

    VSTGUI::CColor at(double x, double y) const { return offscreen->pixelAt(VSTGUI::CPoint(x, y)); }

    VSTGUI::SharedPointer<VSTGUI::CFrame> frame;
    std::unique_ptr<VSTGUI::Offscreen::OffscreenFrame> offscreen;
};

} // namespace mfk::gui::test
