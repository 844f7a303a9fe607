// Control values, edit brackets and reference counting of views.
#include "VstguiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VSTGUI;
using vgtest::RecordingListener;

namespace
{

struct CountingEditor : VSTGUIEditorInterface
{
    void beginEdit(int32_t index) override { begins.push_back(index); }
    void endEdit(int32_t index) override { ends.push_back(index); }
    std::vector<int32_t> begins;
    std::vector<int32_t> ends;
};

} // namespace

TEST(VstguiControl, listenerHearsOnlyTheOutermostEditPair)
{
    RecordingListener listener;
    auto control = makeOwned<CControl>(CRect(0, 0, 10, 10), &listener, 7);
    control->beginEdit();
    control->beginEdit();
    EXPECT_TRUE(control->isEditing());
    control->setValue(0.25f);
    control->valueChanged();
    control->endEdit();
    EXPECT_TRUE(control->isEditing());
    control->endEdit();
    EXPECT_FALSE(control->isEditing());
    // An end without a begin is ignored and a later pair is reported again.
    control->endEdit();
    control->beginEdit();
    control->endEdit();
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"begin", "change 0.250", "end", "begin", "end"}));
}

TEST(VstguiControl, editorHearsOutermostEditWithTheTagOnceAttached)
{
    CountingEditor editor;
    auto* frame = new CFrame(CRect(0, 0, 50, 50), &editor);
    Offscreen::OffscreenFrame off(frame);
    auto* control = new CControl(CRect(0, 0, 10, 10), nullptr, 42);
    frame->addView(control);
    control->beginEdit();
    control->beginEdit();
    control->endEdit();
    control->endEdit();
    EXPECT_EQ(editor.begins, std::vector<int32_t>{42});
    EXPECT_EQ(editor.ends, std::vector<int32_t>{42});
    frame->close();
}

TEST(VstguiControl, valueIsClampedToMinAndMax)
{
    struct Case
    {
        float min, max, in, expected;
    };
    const Case cases[] = {
        {0.f, 1.f, 2.f, 1.f},      {0.f, 1.f, -1.f, 0.f},   {0.f, 1.f, 0.4f, 0.4f},
        {-5.f, 5.f, 7.f, 5.f},     {-5.f, 5.f, -9.f, -5.f}, {0.f, 1.f, NAN, 0.f},
        {0.f, 1.f, INFINITY, 1.f},
    };
    for (const auto& c : cases)
    {
        auto control = makeOwned<CControl>(CRect(0, 0, 10, 10));
        control->setMin(c.min);
        control->setMax(c.max);
        control->setValue(c.in);
        EXPECT_EQ(control->getValue(), c.expected) << c.in << " in " << c.min << ".." << c.max;
    }
}

TEST(VstguiControl, normalizedValueMapsOntoTheRange)
{
    auto control = makeOwned<CControl>(CRect(0, 0, 10, 10));
    control->setMin(10.f);
    control->setMax(20.f);
    control->setValueNormalized(0.5f);
    EXPECT_FLOAT_EQ(control->getValue(), 15.f);
    EXPECT_FLOAT_EQ(control->getValueNormalized(), 0.5f);
    control->setValueNormalized(3.f);
    EXPECT_FLOAT_EQ(control->getValue(), 20.f);
}

TEST(VstguiControl, containerOwnsAddedViewsAndReleasesThemOnRemoval)
{
    auto container = makeOwned<CViewContainer>(CRect(0, 0, 100, 100));
    auto* view = new CView(CRect(0, 0, 10, 10));
    SharedPointer<CView> watcher(view);
    EXPECT_EQ(view->getNbReference(), 2);
    EXPECT_TRUE(container->addView(view));
    // Adding takes over the creator's reference; a second add is refused.
    EXPECT_EQ(view->getNbReference(), 2);
    EXPECT_FALSE(container->addView(view));
    EXPECT_TRUE(container->removeView(view));
    EXPECT_EQ(view->getNbReference(), 1);
}
