// What the control tests share: a listener that logs edits and values, and an off-screen frame
// driven through the toolkit's own event path in frame coordinates.
#pragma once

#include "tests/gui/GuiTestSupport.h"

#include "framework/gui/Toolkit.h"

#include "vstgui/lib/controls/ccontrol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace VSTGUI
{
inline std::ostream& operator<<(std::ostream& os, const CColor& c)
{
    return os << "rgba(" << int(c.red) << "," << int(c.green) << "," << int(c.blue) << ","
              << int(c.alpha) << ")";
}
} // namespace VSTGUI

namespace mfk::gui::test
{

// "B" begin edit, "V" value change, "E" end edit, in order; the value of every change.
class EditLog : public VSTGUI::IControlListener
{
public:
    void valueChanged(VSTGUI::CControl* control) override
    {
        calls += "V";
        values.push_back(control->getValue());
    }
    void controlBeginEdit(VSTGUI::CControl*) override { calls += "B"; }
    void controlEndEdit(VSTGUI::CControl*) override { calls += "E"; }
    void clear()
    {
        calls.clear();
        values.clear();
    }

    std::string calls;
    std::vector<float> values;
};

inline bool near(const VSTGUI::CColor& a, const VSTGUI::CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

constexpr VSTGUI::CColor kTestBackground(0, 0, 0, 255);

// A started toolkit and an off-screen frame; positions are frame coordinates.
class ControlTest : public ::testing::Test
{
protected:
    void SetUp() override { initToolkit(nullptr); }
    void TearDown() override
    {
        screen.reset();
        shutdownToolkit();
    }

    void openFrame(double width, double height, double zoom = 1.0)
    {
        screen = std::make_unique<OffscreenFixture>(width, height, kTestBackground);
        screen->frame->setZoom(zoom);
    }
    template <class T> T* add(T* view)
    {
        screen->frame->addView(view);
        return view;
    }
    VSTGUI::CPoint px(double x, double y) const
    {
        return screen->offscreen->toPixels(VSTGUI::CPoint(x, y));
    }
    bool press(double x, double y, VSTGUI::MouseButton button = VSTGUI::MouseButton::Left)
    {
        return screen->offscreen->mouseDown(px(x, y), button);
    }
    bool drag(double x, double y)
    {
        return screen->offscreen->mouseMove(px(x, y), VSTGUI::MouseButton::Left);
    }
    bool hover(double x, double y) { return screen->offscreen->mouseMove(px(x, y)); }
    bool release(double x, double y, VSTGUI::MouseButton button = VSTGUI::MouseButton::Left)
    {
        return screen->offscreen->mouseUp(px(x, y), button);
    }
    bool cancel() { return screen->offscreen->mouseCancel(); }
    bool wheel(double x, double y, double deltaY)
    {
        return screen->offscreen->wheel(px(x, y), deltaY);
    }
    bool key(VSTGUI::VirtualKey virt, bool repeat = false)
    {
        return screen->offscreen->key(virt, 0, {}, repeat);
    }
    void type(const std::string& text) { screen->offscreen->type(text); }

    // Renders and keeps the picture as <name>.png in the test image folder.
    void render(const std::string& name) { ASSERT_TRUE(screen->render(name)); }
    VSTGUI::CColor at(double x, double y) const { return screen->at(x, y); }
    // Pixels of the last render inside rect (frame coordinates) within tolerance of colour.
    int count(const VSTGUI::CRect& rect, const VSTGUI::CColor& colour, int tolerance = 2) const
    {
        const auto a = px(rect.left, rect.top);
        const auto b = px(rect.right, rect.bottom);
        int n = 0;
        for (int y = static_cast<int>(a.y); y < static_cast<int>(b.y); ++y)
            for (int x = static_cast<int>(a.x); x < static_cast<int>(b.x); ++x)
                n += near(screen->offscreen->pixel(x, y), colour, tolerance) ? 1 : 0;
        return n;
    }
    VSTGUI::CFrame* frame() const { return screen->frame; }

    std::unique_ptr<OffscreenFixture> screen;
};

} // namespace mfk::gui::test
