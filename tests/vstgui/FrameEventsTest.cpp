// Frame event routing: hit-testing order, zoomed coordinates, focus, enter and exit, and the
// failure paths of open and close.
#include "VstguiTestSupport.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using vgtest::OffscreenFixture;
using vgtest::RecordingContainer;
using vgtest::RecordingView;

TEST(VstguiFrameEvents, lastAddedViewIsOnTopAndHiddenOrDisabledViewsAreSkipped)
{
    OffscreenFixture f;
    std::vector<std::string> log;
    auto* below = new RecordingView(CRect(0, 0, 100, 100), &log, "below");
    auto* above = new RecordingView(CRect(50, 0, 150, 100), &log, "above");
    f.frame->addView(below);
    f.frame->addView(above);

    f.off->mouseDown(CPoint(60, 10));
    f.off->mouseUp(CPoint(60, 10));
    f.off->mouseDown(CPoint(20, 10));
    f.off->mouseUp(CPoint(20, 10));
    above->setVisible(false);
    f.off->mouseDown(CPoint(60, 10));
    f.off->mouseUp(CPoint(60, 10));
    above->setVisible(true);
    above->setMouseEnabled(false);
    f.off->mouseDown(CPoint(70, 10));
    f.off->mouseUp(CPoint(70, 10));

    std::vector<std::string> presses;
    for (const auto& entry : log)
        if (entry.find(" down ") != std::string::npos)
            presses.push_back(entry);
    EXPECT_EQ(presses, (std::vector<std::string>{"above down 60,10", "below down 20,10",
                                                 "below down 60,10", "below down 70,10"}));
}

TEST(VstguiFrameEvents, zoomDividesEventPositionsAndContainersOffsetThem)
{
    OffscreenFixture f(CRect(0, 0, 200, 100), 2.0);
    std::vector<std::string> log;
    auto* box = new CViewContainer(CRect(20, 10, 120, 90));
    auto* view = new RecordingView(CRect(5, 5, 50, 50), &log, "v");
    box->addView(view);
    f.frame->addView(box);

    CRect size;
    f.frame->getSize(size);
    EXPECT_EQ(size, CRect(0, 0, 400, 200));
    // Device pixel (100, 60) is (50, 30) in the frame and (30, 20) inside the box.
    f.off->mouseDown(CPoint(100, 60));
    f.off->mouseMove(CPoint(110, 70), MouseButton::Left);
    f.off->mouseUp(CPoint(300, 190));
    EXPECT_EQ(log, (std::vector<std::string>{"v enter", "v down 30,20", "v move 35,25",
                                             "v up 130,85", "v exit"}));
}

TEST(VstguiFrameEvents, focusViewTakesAndLosesFocusAndFollowsRemoval)
{
    OffscreenFixture f;
    std::vector<std::string> log;
    auto* a = new RecordingView(CRect(0, 0, 10, 10), &log, "a");
    auto* b = new RecordingView(CRect(20, 0, 30, 10), &log, "b");
    auto* unfocusable = new RecordingView(CRect(40, 0, 50, 10), &log, "u");
    unfocusable->setWantsFocus(false);
    f.frame->addView(a);
    f.frame->addView(b);
    f.frame->addView(unfocusable);

    f.frame->setFocusView(a);
    f.frame->setFocusView(a);
    f.frame->setFocusView(b);
    EXPECT_EQ(f.frame->getFocusView(), b);
    f.off->key(VirtualKey::Up);
    f.frame->setFocusView(unfocusable);
    EXPECT_EQ(f.frame->getFocusView(), unfocusable);
    f.frame->setFocusView(b);
    f.frame->removeView(b);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a takeFocus", "a looseFocus", "b takeFocus", "b key",
                                             "b looseFocus", "u looseFocus", "b takeFocus",
                                             "b looseFocus"}));
}

TEST(VstguiFrameEvents, keyboardHooksHearKeysBeforeTheFocusViewNewestFirstUntilOneConsumes)
{
    struct Hook : IKeyboardHook
    {
        Hook(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
        void onKeyboardEvent(KeyboardEvent& event, CFrame* frame) override
        {
            if (event.type != EventType::KeyDown)
                return;
            log->push_back(name + (frame ? " key" : " key without frame"));
            if (event.virt == VirtualKey::Escape && name == "newer")
                event.consumed = true;
            if (dropOlder)
                frame->unregisterKeyboardHook(dropOlder);
        }
        std::vector<std::string>* log;
        std::string name;
        Hook* dropOlder = nullptr;
    };
    // The log and the hooks outlive the frame, which the fixture closes with the view focused.
    std::vector<std::string> log;
    Hook older(&log, "older"), newer(&log, "newer");
    OffscreenFixture f;
    auto* view = new RecordingView(CRect(0, 0, 10, 10), &log, "v");
    f.frame->addView(view);
    f.frame->setFocusView(view);
    f.frame->registerKeyboardHook(&older);
    f.frame->registerKeyboardHook(&newer);
    log.clear();

    EXPECT_FALSE(f.off->key(VirtualKey::Up));
    EXPECT_TRUE(f.off->key(VirtualKey::Escape));
    // A hook that unregisters one not yet asked: that one is skipped for this key already.
    newer.dropOlder = &older;
    EXPECT_FALSE(f.off->key(VirtualKey::Up));
    newer.dropOlder = nullptr;
    f.frame->unregisterKeyboardHook(&newer);
    EXPECT_FALSE(f.off->key(VirtualKey::Escape));
    EXPECT_EQ(log, (std::vector<std::string>{"newer key", "older key", "v key", "newer key",
                                             "newer key", "v key", "v key"}));
}

TEST(VstguiFrameEvents, viewThatFocusesItselfInTakeFocusDoesNotRecurse)
{
    struct SelfFocusing : CView
    {
        using CView::CView;
        void takeFocus() override
        {
            ++calls;
            if (auto* frame = getFrame())
                frame->setFocusView(this);
        }
        int calls = 0;
    };
    OffscreenFixture f;
    auto* view = new SelfFocusing(CRect(0, 0, 10, 10));
    view->setWantsFocus(true);
    f.frame->addView(view);
    view->takeFocus();
    EXPECT_EQ(f.frame->getFocusView(), view);
    EXPECT_EQ(view->calls, 2);
}

TEST(VstguiFrameEvents, containerAndChildHearEnterAndExitInNestingOrder)
{
    OffscreenFixture f;
    std::vector<std::string> log;
    auto* box = new RecordingContainer(CRect(10, 10, 110, 90), &log, "box");
    box->addView(new RecordingView(CRect(10, 10, 40, 40), &log, "child"));
    f.frame->addView(box);

    f.off->mouseMove(CPoint(5, 5));
    f.off->mouseMove(CPoint(15, 15));
    f.off->mouseMove(CPoint(25, 25));
    f.off->mouseMove(CPoint(80, 80));
    f.off->mouseMove(CPoint(25, 25));
    MouseExitEvent leave;
    f.off->dispatch(leave);
    std::vector<std::string> edges;
    for (const auto& entry : log)
        if (entry.find("enter") != std::string::npos || entry.find("exit") != std::string::npos)
            edges.push_back(entry);
    EXPECT_EQ(edges, (std::vector<std::string>{"box enter", "child enter", "child exit",
                                               "child enter", "child exit", "box exit"}));
}

TEST(VstguiFrameEvents, openRefusesMissingParentAndForeignPlatformTypes)
{
    auto* frame = new CFrame(CRect(0, 0, 10, 10), nullptr);
    EXPECT_FALSE(frame->open(nullptr));
    EXPECT_FALSE(frame->open(reinterpret_cast<void*>(uintptr_t{0x1234}), PlatformType::kHWND));
    EXPECT_EQ(frame->getPlatformFrame(), nullptr);
    {
        Offscreen::WindowlessScope windowless;
        EXPECT_TRUE(frame->open(nullptr));
        EXPECT_NE(frame->getPlatformFrame(), nullptr);
        EXPECT_FALSE(frame->open(nullptr));
    }
    frame->close();
}

TEST(VstguiFrameEvents, eventsAndDrawingAfterCloseAreIgnored)
{
    std::vector<std::string> log;
    auto* frame = new CFrame(CRect(0, 0, 50, 50), nullptr);
    Offscreen::OffscreenFrame off(frame);
    frame->addView(new RecordingView(CRect(0, 0, 50, 50), &log, "v"));
    frame->close();
    EXPECT_FALSE(off.isOpen());
    EXPECT_FALSE(off.mouseDown(CPoint(10, 10)));
    EXPECT_FALSE(off.key(VirtualKey::Return));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(frame->getNbViews(), 0u);
}

TEST(VstguiFrameEvents, invalidationReachesTheOffscreenImageInDevicePixels)
{
    OffscreenFixture f(CRect(0, 0, 100, 100), 1.5);
    auto* view = new CView(CRect(10, 20, 30, 40));
    f.frame->addView(view);
    ASSERT_TRUE(f.off->render());
    EXPECT_TRUE(f.off->getDirtyRect().isEmpty());
    view->invalid();
    const CRect dirty = f.off->getDirtyRect();
    EXPECT_LE(dirty.left, 15.);
    EXPECT_LE(dirty.top, 30.);
    EXPECT_GE(dirty.right, 45.);
    EXPECT_GE(dirty.bottom, 60.);
    EXPECT_LT(dirty.getWidth(), 40.);
}
