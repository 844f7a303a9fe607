// The editor view as a host drives it, shown off-screen: sizes and scales, attach and removal,
// binding and the poll, pages, the scale menu, the host's content scale and its deferred
// resize, and hosts that call back into the view at awkward moments.
#include "EditorTestSupport.h"

#include "framework/gui/Toolkit.h"
#include "product/BarvoxController.h"

#include "vstgui/lib/platform/common/frameimpl.h"
#include "vstgui/lib/platform/offscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace mfk::gui::test
{
namespace
{

using namespace Steinberg;
using VSTGUI::CPoint;
using VSTGUI::CRect;
using VSTGUI::Offscreen::OffscreenFrame;

// A non-null value to pass as the parent window. No X11 window stands behind it, since the tests
// show the frame off-screen.
void* const kAnyParent = reinterpret_cast<void*>(uintptr_t{0x2a});

// The host shows its editors off-screen.
struct EditorHost : EditorHostBase
{
    // The off-screen frame goes first, while the windowless scope and the view held by the base
    // are still there.
    ~EditorHost() { shot.reset(); }

    // Hides the base's create() so that a shot taken from an earlier editor's frame is dropped
    // before another view is made.
    TestEditor* create()
    {
        shot.reset();
        return EditorHostBase::create();
    }
    // Creates and attaches in one step. It returns null if either fails, so a test checks the
    // result once and can then use both the editor and shot. The shot comes last because the
    // editor has no frame before attached() succeeds.
    TestEditor* open()
    {
        if (!create() || view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID) != kResultOk)
            return nullptr;
        shot = std::make_unique<OffscreenFrame>(editor->getFrame());
        return editor;
    }
    // The size the view reports to the host. frameSize() reads the toolkit frame instead, and the
    // scale tests compare both, since the two must change together.
    ViewRect size()
    {
        ViewRect r;
        view->getSize(&r);
        return r;
    }
    CRect frameSize() const
    {
        CRect r;
        editor->getFrame()->getSize(r);
        return r;
    }
    // Takes a point in layout units, so the same coordinates hit the same control at any scale.
    // toPixels() applies the scale.
    void click(const CPoint& where) { shot->click(shot->toPixels(where)); }
    // Polls for ms of the host's loop, a timer period at a time.
    void idle(uint64 ms)
    {
        // Steps are whole, so the time is rounded up to the next multiple of 33: idle(99) makes 3
        // steps, while idle(100) makes 4 and advances 132 ms.
        for (uint64 t = 0; t < ms; t += 33)
            loop.advance(33);
    }
    // Null while no menu is open, which the tests use to tell whether a click or key closed it.
    VSTGUI::MenuOverlay* menu() const { return editor->getFrame()->impl().menu.get(); }
    // Clicks row (separators counted) of the open menu.
    void pickMenuRow(int row)
    {
        // Needs an open menu. It walks down from the top edge past a margin of 4, adding 9 for a
        // separator and 22 for any other row, then clicks 11 further down, in the middle of the
        // row. Row 2 after one item and a separator lies at 4 + 22 + 9 + 11 = 46 below the top.
        // These heights have to match those the menu overlay draws with.
        const CRect r = menu()->getRect();
        double y = r.top + 4;
        for (int i = 0; i < row; ++i)
            y += menu()->getMenu()->getEntry(i)->isSeparator() ? 9 : 22;
        click(CPoint(r.left + 30, y + 11));
    }
    // Works on the main page alone, because the menu button is hidden while another page is shown.
    void openMenu() { click(centreOf(editor->getMenuButton())); }

    // Declared before shot, so it is still in force when shot is destroyed.
    VSTGUI::Offscreen::WindowlessScope windowless;
    std::unique_ptr<OffscreenFrame> shot;
};

TEST(PluginView, reports_the_stored_scale_as_its_size_before_it_is_attached)
{
    // A stored factor snaps to the nearest step; a tie keeps the smaller one.
    const struct
    {
        double stored;
        double scale;
        int32 width, height;
    } cases[] = {
        {1.0, 1.0, 466, 458},  {1.5, 1.5, 699, 687},
        {2.0, 2.0, 932, 916},  {1.25, 1.0, 466, 458},
        {1.75, 1.5, 699, 687}, {3.0, 2.0, 932, 916},
        {-1.0, 1.0, 466, 458}, {std::numeric_limits<double>::quiet_NaN(), 1.0, 466, 458},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.stored);
        EditorHost host;
        host.controller->editorScale = k.stored;
        ASSERT_TRUE(host.create());
        EXPECT_EQ(host.size().getWidth(), k.width);
        EXPECT_EQ(host.size().getHeight(), k.height);
        EXPECT_EQ(host.editor->getUserScale(), k.scale);
    }
}

TEST(PluginView, answers_its_interfaces_and_only_the_platform_window_type)
{
    EditorHost host;
    ASSERT_TRUE(host.create());
    for (const FUID* iid : {&IPlugView::iid, &IPlugViewContentScaleSupport::iid, &FUnknown::iid})
    {
        void* obj = nullptr;
        EXPECT_EQ(host.view->queryInterface(iid->toTUID(), &obj), kResultOk);
        ASSERT_NE(obj, nullptr);
        // A successful queryInterface adds a reference. Without this release the view would
        // outlive the test.
        static_cast<FUnknown*>(obj)->release();
    }
    void* obj = nullptr;
    // IPlugFrame is the host's side of the contract, so the view must not claim it.
    EXPECT_EQ(host.view->queryInterface(IPlugFrame::iid, &obj), kNoInterface);

    EXPECT_EQ(host.view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
    // The comparison is exact: other case, a trailing space, an empty string and a null pointer
    // are all refused.
    for (const char* type : {static_cast<const char*>(nullptr), "HWND", "x11embedwindowid",
                             "X11EmbedWindowID ", "", "NSView"})
        EXPECT_EQ(host.view->isPlatformTypeSupported(type), kResultFalse) << (type ? type : "null");
    EXPECT_EQ(host.view->canResize(), kResultFalse);
}

TEST(PluginView, each_create_view_of_the_product_controller_is_a_new_attachable_view)
{
    EditorHost host;
    IPtr<vxm::barvox::BarvoxController> product = owned(new vxm::barvox::BarvoxController);
    ASSERT_EQ(product->initialize(&host.hostApp), kResultOk);
    // createView hands over a reference, and owned() adopts it without adding another, so setting
    // the pointer to null below releases the view.
    IPtr<IPlugView> first = owned(product->createView("editor"));
    IPtr<IPlugView> second = owned(product->createView("editor"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    // The frame comes before attached(), because the view reaches the host's run loop through it
    // and refuses to attach without one.
    first->setFrame(&host.plugFrame);
    EXPECT_EQ(first->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(host.loop.timerCount(), 1u) << "the poll runs on the host's loop";
    EXPECT_EQ(first->removed(), kResultOk);
    // Both views are released before terminate(), so no view is left holding a controller that has
    // ended.
    first = nullptr;
    second = nullptr;
    product->terminate();
}

TEST(PluginView, attach_builds_the_layout_and_removal_takes_all_of_it_down)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    VSTGUI::CFrame* frame = editor->getFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(editor->builds, 1);
    EXPECT_EQ(editor->opened, 1);
    EXPECT_EQ(frame->getBackgroundColor(), Theme::background);
    EXPECT_FALSE(frame->focusDrawingEnabled());
    EXPECT_FALSE(frame->tooltipsEnabled());

    const auto& registry = editor->getRegistry();
    // The registry keeps the order in which the layout bound its controls, so this list is
    // compared in order as well as in content.
    const std::vector<VSTGUI::CControl*> bound = {editor->left, editor->right, editor->out,
                                                  editor->outText, editor->field};
    EXPECT_EQ(registry.controls, bound) << "the action button is not bound";
    EXPECT_TRUE(registry.subFrames.empty());
    ASSERT_EQ(registry.pages.size(), 2u);
    for (auto* page : registry.pages)
    {
        EXPECT_EQ(page->getParentView(), frame);
        EXPECT_FALSE(page->isVisible());
        // A page is as large as the whole frame, so that once visible it hides the main page
        // completely.
        EXPECT_EQ(page->getViewSize(), CRect(0, 0, 466, 458));
        // The close button is the last view of its page, hence on top, and lies on the same
        // rectangle as the menu button checked below. The button in that corner thus changes its
        // role with the page shown.
        auto* close = dynamic_cast<PageCloseButton*>(page->getView(page->getNbViews() - 1));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->getViewSize(), CRect(436, 6, 454, 24));
    }
    HamburgerButton* menuButton = editor->getMenuButton();
    ASSERT_TRUE(menuButton);
    EXPECT_EQ(frame->getView(frame->getNbViews() - 1), menuButton) << "added last, on top";
    EXPECT_EQ(menuButton->getViewSize(), CRect(436, 6, 454, 24));
    EXPECT_EQ(editor->getCurrentPage(), 0);
    // A single timer serves the polls of all bound controls.
    ASSERT_EQ(host.loop.timerCount(), 1u);
    EXPECT_EQ(host.loop.timers[0].period, 33u);

    // A second attach without removal changes nothing.
    EXPECT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultFalse);
    EXPECT_EQ(editor->getFrame(), frame);
    EXPECT_EQ(editor->builds, 1);

    // Leaves a page open on purpose, so that the second attach below can show that the main page
    // comes back.
    editor->showPage(1);
    host.shot.reset();
    EXPECT_EQ(host.view->removed(), kResultOk);
    EXPECT_EQ(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getMenuButton(), nullptr);
    EXPECT_TRUE(editor->getRegistry().controls.empty());
    EXPECT_TRUE(editor->getRegistry().pages.empty());
    EXPECT_TRUE(editor->getRegistry().listeners.empty());
    EXPECT_EQ(host.loop.timerCount(), 0u);
    EXPECT_EQ(host.loop.eventHandlerCount(), 0u);
    host.idle(100); // a poll after removal would read freed controls

    // Attached again: built afresh, main page shown, same size.
    ASSERT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(editor->builds, 2);
    EXPECT_EQ(editor->getCurrentPage(), 0);
    EXPECT_FALSE(editor->getRegistry().pages[0]->isVisible());
    EXPECT_TRUE(editor->getMenuButton()->isVisible());
    EXPECT_EQ(host.loop.timerCount(), 1u);
}

TEST(PluginView, the_product_sees_its_frame_closing_once_per_opening_while_it_is_still_whole)
{
    // A closing belongs to an opening: removal followed by release still gives one call, release
    // without removal gives one too, and a view that was never attached gives none.
    const struct
    {
        const char* name;
        bool attach;
        std::function<void(EditorHost&)> close;
        int closings;
    } cases[] = {
        {"removed", true, [](EditorHost& h) { h.view->removed(); }, 1},
        {"removed, then released", true,
         [](EditorHost& h)
         {
             h.view->removed();
             h.view = nullptr;
         },
         1},
        {"released while attached", true, [](EditorHost& h) { h.view = nullptr; }, 1},
        {"released, never attached", false, [](EditorHost& h) { h.view = nullptr; }, 0},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EditorHost host;
        ASSERT_TRUE(k.attach ? host.open() : host.create());
        int closings = 0;
        bool whole = false;
        host.editor->onClosing = [&](TestEditor& e)
        {
            ++closings;
            // At the time of the call the frame, the menu button, both pages and the link from a
            // control to its frame must all still exist, because a product may want to read its
            // controls here.
            whole = e.getFrame() && e.getMenuButton() && e.getRegistry().pages.size() == 2 &&
                    e.left->getFrame() == e.getFrame();
        };
        host.shot.reset();
        // After this call the editor may be gone, so the checks below read the local variables and
        // not the editor.
        k.close(host);
        EXPECT_EQ(closings, k.closings);
        EXPECT_EQ(whole, k.closings > 0) << "the frame and its pages were still there";
    }
}

TEST(PluginView, refuses_an_attach_it_cannot_serve_and_attaches_afterwards)
{
    mfk::host::RunLoop loop;
    // A host frame that exists but offers no run loop. The view needs the loop for its poll and
    // its window events, so this counts as a refusal just like a missing frame.
    mfk::host::PlugFrame withoutLoop{nullptr};
    const struct
    {
        const char* name;
        const char* type;
        IPlugFrame* frame;
    } cases[] = {
        {"Windows window", kPlatformTypeHWND, nullptr},
        {"null type", nullptr, nullptr},
        {"host without IPlugFrame", kPlatformTypeX11EmbedWindowID, nullptr},
        {"host without run loop", kPlatformTypeX11EmbedWindowID, &withoutLoop},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EditorHost host;
        ASSERT_TRUE(host.create());
        host.view->setFrame(k.frame);
        EXPECT_EQ(host.view->attached(kAnyParent, k.type), kResultFalse);
        EXPECT_EQ(host.editor->getFrame(), nullptr);
        EXPECT_TRUE(host.editor->getRegistry().controls.empty());
        EXPECT_EQ(host.loop.timerCount(), 0u);
        // The same view then gets a proper frame and attaches, which shows that a refusal leaves
        // no half-made state in the way.
        host.view->setFrame(&host.plugFrame);
        EXPECT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
        EXPECT_TRUE(host.editor->getFrame());
    }
}

// No exception may cross the plug-in interface into the host, so attached() turns it into a result
// code: bad_alloc becomes kOutOfMemory, other exceptions kInternalError. The last case throws when
// the frame is already open, so there the clean-up has to undo more than a partial layout.
TEST(PluginView, an_exception_while_attaching_is_answered_and_leaves_nothing_behind)
{
    const auto outOfMemory = [] { throw std::bad_alloc(); };
    const auto fault = [] { throw std::runtime_error("layout"); };
    const struct
    {
        const char* name;
        bool inBuild;
        std::function<void()> thrower;
        tresult expected;
    } cases[] = {
        {"out of memory in the layout", true, outOfMemory, kOutOfMemory},
        {"fault in the layout", true, fault, kInternalError},
        {"fault once the frame is open", false, fault, kInternalError},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EditorHost host;
        ASSERT_TRUE(host.create());
        (k.inBuild ? host.editor->inBuild : host.editor->inOpened) = k.thrower;
        EXPECT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), k.expected);
        EXPECT_EQ(host.editor->getFrame(), nullptr);
        EXPECT_TRUE(host.editor->getRegistry().listeners.empty());
        EXPECT_EQ(host.loop.timerCount(), 0u);
        // The hook is not cleared here, so it must fire just once. The second attach then has to
        // succeed on the same view.
        EXPECT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
    }
}

TEST(PluginView, binding_takes_range_steps_value_and_tag_from_the_row_and_locks_read_only_controls)
{
    EditorHost host;
    // Changed before the editor opens, so binding has to read the current value, 6 of 8, and not
    // the row's default.
    host.controller->setParamNormalized(kRight, 6.0 / 8);
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->left->getStepCount(), 8);
    EXPECT_FLOAT_EQ(editor->left->getValue(), 0.5f) << "the row's default, 4 of 0..8";
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.75f);
    EXPECT_EQ(editor->right->getTag(), static_cast<int32>(kRight));
    // The number field works in plain values, 1 to 127, whereas the sliders hold the normalized 0
    // to 1 and a step count.
    EXPECT_EQ(editor->field->getMinValue(), 1);
    EXPECT_EQ(editor->field->getMaxValue(), 127);
    EXPECT_EQ(editor->field->getIntValue(), 16);
    // Nine steps mean ten positions, so a value of 5 is held as 5/9.
    EXPECT_EQ(editor->out->getStepCount(), 9);
    EXPECT_FALSE(editor->out->getMouseEnabled());
    EXPECT_FALSE(editor->out->wantsFocus());
    EXPECT_TRUE(editor->left->getMouseEnabled());
    // The action control belongs to no parameter, so it keeps a tag that stands for none.
    EXPECT_EQ(editor->action->getTag(), -1);
}

TEST(PluginView, a_read_only_control_never_edits_whatever_it_does)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    // Clears what opening the editor may have logged, so any entry left at the end comes from the
    // control.
    host.controller->log.clear();
    for (VSTGUI::CControl* control : {static_cast<VSTGUI::CControl*>(editor->out),
                                      static_cast<VSTGUI::CControl*>(editor->outText)})
    {
        // A full edit sequence made by code, which disabled mouse input does not stop. The editor
        // itself has to drop it.
        control->beginEdit();
        control->setValue(0.5f);
        control->valueChanged();
        control->endEdit();
    }
    const CPoint thumb = centreOf(editor->out);
    // The same attempt as a user would make it, dragging the thumb down by 40 units.
    host.shot->mouseDown(host.shot->toPixels(thumb));
    host.shot->mouseMove(host.shot->toPixels(thumb + CPoint(0, 40)), VSTGUI::MouseButton::Left);
    host.shot->mouseUp(host.shot->toPixels(thumb + CPoint(0, 40)));
    // Both sides are checked: nothing reached the controller's log, and no edit call reached the
    // host's handler.
    EXPECT_TRUE(host.controller->log.empty());
    EXPECT_TRUE(host.handler.calls.empty());
}

// The handler's edit calls, as "B100 P100=0.75 E100 ...".
std::string editCalls(const mfk::host::ComponentHandler& handler)
{
    using Call = mfk::host::ComponentHandler::Call;
    std::string out;
    for (const Call& c : handler.calls)
    {
        char text[48];
        if (c.kind == Call::Begin)
            std::snprintf(text, sizeof text, "B%u ", static_cast<unsigned>(c.id));
        else if (c.kind == Call::Perform)
            std::snprintf(text, sizeof text, "P%u=%g ", static_cast<unsigned>(c.id), c.value);
        else if (c.kind == Call::End)
            std::snprintf(text, sizeof text, "E%u ", static_cast<unsigned>(c.id));
        else
            continue;
        out += text;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

TEST(PluginView, held_edits_end_one_hold_after_the_last_and_a_second_one_goes_on_in_its_gesture)
{
    EditorHost host;
    ASSERT_TRUE(host.open());
    TestController& c = *host.controller;
    host.handler.calls.clear();
    c.holdPlainValue(testRow(kLeft), 6);
    c.holdPlainValue(testRow(kRight), 1);
    const std::string opened = "B100 P100=0.75 B101 P101=0.125";
    EXPECT_EQ(editCalls(host.handler), opened);
    EXPECT_TRUE(host.editor->holdPending());
    host.loop.advance(kEditHoldMs - 50);
    EXPECT_EQ(editCalls(host.handler), opened);

    // Pressed again within the hold: the open gesture takes the new value, the hold starts anew.
    c.holdPlainValue(testRow(kLeft), 2);
    host.loop.advance(kEditHoldMs - 50);
    EXPECT_EQ(editCalls(host.handler), opened + " P100=0.25");
    host.loop.advance(50);
    EXPECT_EQ(editCalls(host.handler), opened + " P100=0.25 E100 E101");
    EXPECT_FALSE(host.editor->holdPending());
    EXPECT_EQ(c.getPlainValue(testRow(kLeft)), 2);
    EXPECT_EQ(c.getPlainValue(testRow(kRight)), 1);
    host.loop.advance(2 * kEditHoldMs);
    EXPECT_EQ(editCalls(host.handler), opened + " P100=0.25 E100 E101");

    // Refused edits open nothing.
    host.handler.calls.clear();
    EXPECT_EQ(c.holdPlainValue(testRow(kOut), 3), kInvalidArgument);
    EXPECT_EQ(c.holdPlainValue(testRow(kLeft), std::nan("")), kInvalidArgument);
    EXPECT_EQ(editCalls(host.handler), "");
    EXPECT_FALSE(host.editor->holdPending());
}

TEST(PluginView,
     a_held_edit_ends_before_a_drag_of_its_parameter_and_the_rest_when_the_editor_closes)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    TestController& c = *host.controller;
    c.holdPlainValue(testRow(kLeft), 6);
    c.holdPlainValue(testRow(kRight), 1);
    host.handler.calls.clear();

    const CPoint thumb = centreOf(editor->left);
    host.shot->mouseDown(host.shot->toPixels(thumb));
    EXPECT_EQ(editCalls(host.handler), "E100 B100");
    host.shot->mouseMove(host.shot->toPixels(thumb + CPoint(0, 60)), VSTGUI::MouseButton::Left);
    host.shot->mouseUp(host.shot->toPixels(thumb + CPoint(0, 60)));
    const std::string drag = editCalls(host.handler);
    EXPECT_EQ(drag.rfind("E100 B100 P100=", 0), 0u) << drag;
    EXPECT_EQ(drag.substr(drag.size() - 5), " E100") << drag;
    EXPECT_EQ(drag.find("E101"), std::string::npos) << drag;

    host.handler.calls.clear();
    EXPECT_EQ(host.view->removed(), kResultOk);
    EXPECT_EQ(editCalls(host.handler), "E101");
    // Without an editor to end it later, a held edit is a whole gesture at once.
    host.handler.calls.clear();
    c.holdPlainValue(testRow(kRight), 3);
    EXPECT_EQ(editCalls(host.handler), "B101 P101=0.375 E101");
}

TEST(PluginView, held_edits_end_when_the_controller_terminates_or_the_host_drops_its_handler)
{
    for (bool terminate : {false, true})
    {
        EditorHost host;
        ASSERT_TRUE(host.open());
        TestController& c = *host.controller;
        c.holdPlainValue(testRow(kLeft), 6);
        host.handler.calls.clear();
        if (terminate)
            c.terminate();
        else
            c.setComponentHandler(nullptr);
        EXPECT_EQ(editCalls(host.handler), "E100") << terminate;
        host.loop.advance(kEditHoldMs);
        EXPECT_EQ(editCalls(host.handler), "E100") << terminate;
    }
}

TEST(PluginView, the_poll_follows_outside_changes_but_leaves_a_held_control_alone)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    host.controller->setParamNormalized(kRight, 6.0 / 8);
    host.controller->setParamNormalized(kOut, 5.0 / 9);
    // The control still shows its default, 2 of 8, because it learns of the change at the next
    // timer period.
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.25f) << "no notification reaches the editor";
    host.loop.advance(33);
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.75f);
    EXPECT_FLOAT_EQ(editor->out->getValue(), 5.0f / 9);
    EXPECT_FLOAT_EQ(editor->outText->getValue(), 5.0f / 9);

    // An open edit marks the control as held. If the poll wrote to it now, the control would jump
    // away under the user's hand.
    editor->right->beginEdit();
    host.controller->setParamNormalized(kRight, 1.0 / 8);
    // Four polls pass with the parameter at 1/8 while the control stays at 6/8.
    host.idle(100);
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.75f) << "held by the user";
    editor->right->endEdit();
    host.loop.advance(33);
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.125f) << "snaps to the parameter after release";

    // An action control has no parameter to be compared with, so a poll has nothing to set it back
    // to.
    editor->action->setValue(0.5f);
    host.idle(100);
    EXPECT_FLOAT_EQ(editor->action->getValue(), 0.5f) << "action controls are not polled";
}

// The order inside one tick matters: the poll actions run first and the bound controls are read
// afterwards. In the other order a fetched value would show one period late.
TEST(PluginView, poll_actions_run_on_every_tick_and_what_they_fetch_shows_in_that_poll)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->polls, 0);
    // Makes the poll action fetch new values. After a single tick both the slider and the setting
    // field must show them.
    editor->fetch = true;
    host.loop.advance(33);
    EXPECT_EQ(editor->polls, 1);
    EXPECT_FLOAT_EQ(editor->right->getValue(), 0.5f);
    EXPECT_EQ(editor->amount->getIntValue(), 17);
    // Three more ticks bring the count from 1 to 4. The same wait after removal must leave it at
    // 4.
    host.idle(99);
    EXPECT_EQ(editor->polls, 4);
    ASSERT_EQ(host.view->removed(), kResultOk);
    host.idle(99);
    EXPECT_EQ(editor->polls, 4);
}

TEST(PluginView, key_actions_take_their_key_wherever_the_focus_is_and_stop_it_when_used)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    const float before = editor->left->getValue();
    // A click on an empty spot takes the focus away from the controls, so the key has no focused
    // view to go to.
    host.click(centreOf(editor->left) + CPoint(0, 200)); // below the slider: no focus
    EXPECT_TRUE(host.shot->key(VSTGUI::VirtualKey::Up));
    EXPECT_EQ(editor->ups, 1) << "a key-down runs it, the key-up does not";
    // Now the slider has the focus and would itself move on the Up key, so its unchanged value
    // shows that the action got the key first.
    editor->getFrame()->setFocusView(editor->left);
    host.controller->log.clear();
    EXPECT_TRUE(host.shot->key(VSTGUI::VirtualKey::Up));
    EXPECT_EQ(editor->ups, 2);
    EXPECT_FLOAT_EQ(editor->left->getValue(), before) << "the focused slider never saw it";
    EXPECT_TRUE(host.controller->log.empty());

    // The action still runs and is counted, but reports the key as unused.
    editor->upUsed = false;
    EXPECT_TRUE(host.shot->key(VSTGUI::VirtualKey::Up));
    EXPECT_EQ(editor->ups, 3);
    EXPECT_NE(editor->left->getValue(), before) << "an unused key travels on to the focus";
    EXPECT_FALSE(host.controller->log.empty());

    // A second attach hands the keys over once, not once per attach.
    ASSERT_EQ(host.view->removed(), kResultOk);
    ASSERT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
    // The second attach made a new frame, so the off-screen frame has to be taken again from that
    // one.
    host.shot = std::make_unique<OffscreenFrame>(editor->getFrame());
    editor->upUsed = true;
    EXPECT_TRUE(host.shot->key(VSTGUI::VirtualKey::Up));
    // The count was 3 before, so it starts over with the second attach. A value of 2 would mean
    // that the key action was registered twice.
    EXPECT_EQ(editor->ups, 1) << "the new frame hands its keys over too";
}

TEST(PluginView, an_idle_editor_invalidates_nothing_and_a_change_only_its_control)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    // Values a host may send that the controls cannot show exactly.
    host.controller->setParamNormalized(kLeft, 0.3);
    host.controller->setParamNormalized(kRight, std::numeric_limits<double>::quiet_NaN());
    host.idle(66);
    // Rendering uses up the dirty area left by opening and by the first two polls, so whatever is
    // dirty later comes from the idle time.
    ASSERT_TRUE(host.shot->render());
    host.idle(1000);
    EXPECT_TRUE(host.shot->getDirtyRect().isEmpty()) << "one second of polls, nothing changed";

    host.controller->setParamNormalized(kLeft, 7.0 / 8);
    host.loop.advance(33);
    // The dirty area is the slider's rectangle, one unit larger on each side. The comparison is
    // exact, so a repaint of any other control would fail it.
    CRect expected = rectOf(editor->left);
    expected.extend(1, 1);
    EXPECT_EQ(host.shot->getDirtyRect(), expected);
}

TEST(PluginView, pages_show_and_close_and_bad_page_numbers_change_nothing)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    const auto& pages = editor->getRegistry().pages;
    VSTGUI::CFrame* frame = editor->getFrame();
    frame->setFocusView(editor->left);
    // Two pages exist, so -1 and 3 are out of range, and 0 is already shown. All three must return
    // before the focus is cleared.
    for (int n : {-1, 3, 0})
    {
        editor->showPage(n);
        EXPECT_EQ(editor->getCurrentPage(), 0) << n;
        EXPECT_EQ(frame->getFocusView(), editor->left) << n << " leaves the focus alone";
    }
    // Page numbers start at 1 and 0 means the main page, so page n is pages[n - 1].
    editor->showPage(1);
    EXPECT_EQ(editor->getCurrentPage(), 1);
    EXPECT_TRUE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_FALSE(editor->getMenuButton()->isVisible());
    // The focus is dropped on a real page change, or keys would go on to a control hidden under
    // the page.
    EXPECT_EQ(frame->getFocusView(), nullptr);
    // Goes from one page straight to the other: the first must be hidden as the second appears.
    editor->showPage(2);
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_TRUE(pages[1]->isVisible());

    // This is the centre of the rectangle 436..454 by 6..24, which the menu button shares. The
    // press must close the page and not open the menu behind it.
    host.click(CPoint(445, 15)); // the close button of page 2
    EXPECT_EQ(editor->getCurrentPage(), 0);
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_FALSE(pages[1]->isVisible());
    EXPECT_TRUE(editor->getMenuButton()->isVisible());
}

TEST(PluginView, switching_pages_while_typing_commits_the_typed_number)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    // The field sits on this page, so the page has to be open before the field can be clicked.
    editor->showPage(1);
    host.click(centreOf(editor->field));
    ASSERT_TRUE(editor->field->isTextEditOpen());
    // The field shows 16, the default, so two presses empty it before the new number is typed.
    host.shot->key(VSTGUI::VirtualKey::Back);
    host.shot->key(VSTGUI::VirtualKey::Back);
    host.shot->type("77");
    // Cleared after the typing, so the log shows what the page change alone causes: one edit,
    // opened and closed for parameter 120.
    host.controller->log.clear();
    editor->showPage(0);
    EXPECT_FALSE(editor->field->isTextEditOpen());
    EXPECT_EQ(host.controller->getPlainValue(testRow(kSetting)), 77);
    ASSERT_FALSE(host.controller->log.empty());
    EXPECT_EQ(host.controller->log.front(), "begin 120");
    EXPECT_EQ(host.controller->log.back(), "end 120");
}

// A setting is not a parameter. It is written through the controller and marks the host's document
// as changed, without any begin, perform or end calls, and that is why the log and the handler's
// calls must stay empty.
TEST(PluginView, a_setting_field_shows_the_setting_and_each_change_is_one_set_setting)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    VectorNumberField* field = editor->amount;
    EXPECT_EQ(field->getMinValue(), 0);
    EXPECT_EQ(field->getMaxValue(), 20);
    EXPECT_EQ(field->getIntValue(), 5);
    host.controller->log.clear();

    // One wheel step moves the setting by one, from 5 to 6.
    EXPECT_TRUE(host.shot->wheel(host.shot->toPixels(centreOf(field)), 1));
    EXPECT_EQ(host.controller->getSetting(kAmount), 6);
    EXPECT_EQ(host.handler.dirtyTrue, 1u);
    host.click(centreOf(field));
    ASSERT_TRUE(field->isTextEditOpen());
    // The field holds the single digit 6, so one press clears it. The typed 35 lies above the
    // maximum of 20 and is stored as 20, and counts as one change.
    host.shot->key(VSTGUI::VirtualKey::Back);
    host.shot->type("35");
    host.shot->key(VSTGUI::VirtualKey::Return);
    EXPECT_EQ(host.controller->getSetting(kAmount), 20) << "held to the setting's range";
    EXPECT_EQ(host.handler.dirtyTrue, 2u);
    EXPECT_TRUE(host.controller->log.empty()) << "no parameter is edited";
    EXPECT_TRUE(host.handler.calls.empty());

    // A change from elsewhere (a state, a learned controller) shows within one poll.
    host.controller->setSetting(kAmount, 3);
    // The field still shows the old 20, because it takes the new value at the next poll, like a
    // bound control.
    EXPECT_EQ(field->getIntValue(), 20);
    host.loop.advance(33);
    EXPECT_EQ(field->getIntValue(), 3);

    // Typing into it when the page changes commits what was typed.
    host.click(centreOf(field));
    host.shot->key(VSTGUI::VirtualKey::Back);
    host.shot->type("9");
    editor->showPage(1);
    EXPECT_EQ(host.controller->getSetting(kAmount), 9);
}

TEST(PluginView, setting_choices_mark_the_value_held_and_a_press_picks_another)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    // Writes the row of buttons as text, with a star where the button has the Primary style, so
    // one comparison checks that exactly one is marked.
    const auto marked = [&]
    {
        std::string out;
        for (auto* b : editor->modes)
            out += b->getStyle() == VectorActionButton::Primary ? '*' : '.';
        return out;
    };
    EXPECT_EQ(marked(), "*..");
    host.click(centreOf(editor->modes[2]));
    EXPECT_EQ(host.controller->getSetting(kMode), 2);
    EXPECT_EQ(host.handler.dirtyTrue, 1u);
    // The mark follows the stored value through the poll, so the test lets one period pass before
    // it looks.
    host.loop.advance(33);
    EXPECT_EQ(marked(), "..*");
    // Pressing the choice already held must not mark the document as changed again, or the host
    // would ask to save a project in which nothing differs.
    host.click(centreOf(editor->modes[2]));
    EXPECT_EQ(host.handler.dirtyTrue, 1u) << "the value held is not set again";

    host.controller->setSetting(kMode, 1);
    host.loop.advance(33);
    EXPECT_EQ(marked(), ".*.");
    EXPECT_TRUE(host.handler.calls.empty());
}

// The click must run the action once, and neither the controller nor the host may see it as an
// edit.
TEST(PluginView, an_action_control_runs_its_action_and_edits_nothing)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    host.controller->log.clear();
    host.click(centreOf(editor->action));
    EXPECT_EQ(editor->actions, 1);
    EXPECT_TRUE(host.controller->log.empty());
    EXPECT_TRUE(host.handler.calls.empty());
}

// Reduces a menu item to what the test compares. The equality lets whole menus be compared as
// vectors, and the stream operator makes a mismatch readable in the test output.
struct Entry
{
    std::string title;
    int32 flags;
    bool operator==(const Entry& o) const { return title == o.title && flags == o.flags; }
};
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << "{" << e.title << ", " << e.flags << "}";
}

std::vector<Entry> entriesOf(VSTGUI::COptionMenu* menu)
{
    std::vector<Entry> out;
    for (int32 i = 0; i < menu->getNbEntries(); ++i)
    {
        auto* item = menu->getEntry(i);
        // A separator is written as a dash, and its own flag is masked out, so an expected
        // separator is simply a dash with flags 0.
        out.push_back({item->isSeparator() ? "-" : item->getTitle().getString(),
                       item->getFlags() & ~VSTGUI::CMenuItem::kSeparator});
    }
    return out;
}

TEST(PluginView, the_scale_menu_lists_the_product_items_the_steps_and_the_effective_scale)
{
    using VSTGUI::CMenuItem;
    for (const bool withItem : {true, false})
    {
        SCOPED_TRACE(withItem ? "one product item" : "no product item");
        EditorHost host;
        host.controller->editorsHaveMenuItem = withItem;
        host.controller->editorScale = 1.5;
        ASSERT_TRUE(host.create());
        // The factor is set before the attach, which open() would already have done, so the attach
        // and the off-screen frame are made by hand here.
        ASSERT_EQ(host.editor->setContentScaleFactor(1.25f), kResultTrue);
        ASSERT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
        host.shot = std::make_unique<OffscreenFrame>(host.editor->getFrame());
        host.openMenu();
        ASSERT_TRUE(host.menu());
        // The check mark follows the user's scale alone, 150 %. The last line shows the product of
        // both factors: 1.5 * 1.25 = 1.875, rounded to 188 %.
        std::vector<Entry> expected = {{"100 %", 0},
                                       {"150 %", CMenuItem::kChecked},
                                       {"200 %", 0},
                                       {"-", 0},
                                       {"Effective: 188 %", CMenuItem::kDisabled}};
        // The product's items come first, followed by a separator that must be absent when there
        // are none.
        if (withItem)
            expected.insert(expected.begin(), {{"Overlay\u2026", 0}, {"-", 0}});
        EXPECT_EQ(entriesOf(host.menu()->getMenu()), expected);
        const CRect button = rectOf(host.editor->getMenuButton());
        CRect menuRect = host.menu()->getRect();
        EXPECT_DOUBLE_EQ(menuRect.top, button.bottom + 2);
        // Kept inside the frame, whose width in base units the pixel rounding moves a little.
        EXPECT_NEAR(menuRect.right, 466, 0.5);
    }
}

TEST(PluginView, picking_a_scale_resizes_at_once_and_stores_it_and_the_other_rows_do_their_part)
{
    EditorHost host;
    TestEditor* editor = host.open();
    ASSERT_TRUE(editor);
    const int kFirstStep = 2; // after "Overlay…" and its separator

    host.openMenu();
    // Row 3 is 150 %. The view's size, the frame, its zoom and the stored scale must all have
    // changed when the click returns, with one resize request to the host.
    host.pickMenuRow(kFirstStep + 1);
    EXPECT_EQ(editor->getUserScale(), 1.5);
    EXPECT_EQ(host.controller->editorScale, 1.5);
    EXPECT_EQ(host.size().getWidth(), 699);
    EXPECT_EQ(host.size().getHeight(), 687);
    EXPECT_EQ(host.frameSize(), CRect(0, 0, 699, 687));
    EXPECT_EQ(editor->getFrame()->getZoom(), 1.5);
    ASSERT_EQ(host.plugFrame.resizes.size(), 1u);
    EXPECT_EQ(host.plugFrame.resizes[0].getWidth(), 699);
    EXPECT_EQ(host.plugFrame.resizes[0].getHeight(), 687);

    host.openMenu();
    // The scale does not change, so the host must not be asked to resize again.
    host.pickMenuRow(kFirstStep + 1); // the checked step again
    EXPECT_EQ(host.plugFrame.resizes.size(), 1u);

    host.openMenu();
    // Row 6, after the three steps and their separator. A click on a disabled row neither picks
    // nor closes.
    host.pickMenuRow(kFirstStep + 4); // "Effective:" is not selectable; the menu stays open
    ASSERT_TRUE(host.menu());
    host.shot->key(VSTGUI::VirtualKey::Escape);
    EXPECT_FALSE(host.menu());
    EXPECT_EQ(editor->getUserScale(), 1.5);

    host.openMenu();
    host.pickMenuRow(0);
    EXPECT_EQ(editor->getCurrentPage(), 1) << "the product's item ran";

    // Back to the main page, since the menu button is hidden while page 1 is shown.
    editor->showPage(0);
    host.openMenu();
    host.pickMenuRow(kFirstStep + 2);
    EXPECT_EQ(host.frameSize(), CRect(0, 0, 932, 916));
    EXPECT_EQ(host.controller->editorScale, 2.0);
    ASSERT_EQ(host.plugFrame.resizes.size(), 2u);
    EXPECT_EQ(host.plugFrame.resizes[1].getWidth(), 932);
}

TEST(PluginView, menu_results_outside_the_entries_do_nothing)
{
    for (const bool withItem : {true, false})
    {
        SCOPED_TRACE(withItem ? "one product item" : "no product item");
        EditorHost host;
        host.controller->editorsHaveMenuItem = withItem;
        TestEditor* editor = host.open();
        ASSERT_TRUE(editor);
        const int32 first = withItem ? 2 : 0; // index of "100 %"
        // Called directly, past the menu itself, with indices that fit no selectable entry:
        // negative ones, the two separators, the disabled last row and numbers beyond the end. The
        // entry for 100 % is valid, but it is the scale already in force, so it changes nothing
        // either.
        for (int32 r : {-7, -1, withItem ? 1 : -2, first, first + 3, first + 4, first + 5, 99})
        {
            editor->onMenuResult(r);
            EXPECT_EQ(editor->getUserScale(), 1.0) << r;
            EXPECT_EQ(editor->getCurrentPage(), 0) << r;
        }
        EXPECT_TRUE(host.plugFrame.resizes.empty());
        EXPECT_EQ(host.controller->editorScale, 1.0);
        // The product items shift the steps by their number plus the separator, so 200 % is index
        // 4 with one item and index 2 with none.
        editor->onMenuResult(first + 2);
        EXPECT_EQ(editor->getUserScale(), 2.0) << "the same mapping picks 200 %";
    }
}

TEST(PluginView, content_scale_factors_out_of_range_are_refused)
{
    EditorHost host;
    ASSERT_TRUE(host.open());
    // Zero, negative, huge, NaN and infinite factors would give an empty or unbounded frame size.
    // A refusal must keep the factor that was in force.
    for (float factor : {0.0f, -1.0f, 1000000.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()})
    {
        EXPECT_EQ(host.editor->setContentScaleFactor(factor), kResultFalse) << factor;
        EXPECT_EQ(host.editor->getContentScale(), 1.0);
    }
    // Accepted, but equal to the current factor, so no resize is scheduled.
    EXPECT_EQ(host.editor->setContentScaleFactor(1.0f), kResultTrue);
    EXPECT_FALSE(host.editor->resizePending());
    EXPECT_EQ(host.size().getWidth(), 466);
    // Gives a deferred request the time to fire, so the empty list below means that none was made.
    host.loop.advance(5);
    EXPECT_TRUE(host.plugFrame.resizes.empty());
}

TEST(PluginView, a_content_scale_resizes_the_frame_at_once_and_the_host_one_tick_later)
{
    EditorHost host;
    ASSERT_TRUE(host.open());
    // Runs inside the host's resize callback. The pending mark must already be cleared by then, so
    // that a scale set from within the callback could schedule a request of its own.
    host.plugFrame.onResize = [&](IPlugView*, const ViewRect&)
    { EXPECT_FALSE(host.editor->resizePending()) << "asked from the timer, not the call"; };
    ASSERT_EQ(host.editor->setContentScaleFactor(1.25f), kResultTrue);
    // 466 * 1.25 = 582.5 and 458 * 1.25 = 572.5, both rounded up to 583 and 573.
    EXPECT_EQ(host.size().getWidth(), 583);
    EXPECT_EQ(host.size().getHeight(), 573);
    EXPECT_EQ(host.frameSize(), CRect(0, 0, 583, 573));
    EXPECT_TRUE(host.plugFrame.resizes.empty()) << "not during setContentScaleFactor";
    host.loop.advance(1);
    ASSERT_EQ(host.plugFrame.resizes.size(), 1u);
    EXPECT_EQ(host.plugFrame.resizes[0].getWidth(), 583);
    EXPECT_EQ(host.plugFrame.resizes[0].getHeight(), 573);
    host.loop.advance(10);
    EXPECT_EQ(host.plugFrame.resizes.size(), 1u) << "one request per change";

    // A second change before the tick replaces the pending request.
    host.editor->setContentScaleFactor(2.0f);
    host.editor->setContentScaleFactor(1.5f);
    host.loop.advance(1);
    ASSERT_EQ(host.plugFrame.resizes.size(), 2u);
    EXPECT_EQ(host.plugFrame.resizes[1].getWidth(), 699);

    // A scale picked from the menu resizes at once and cancels the pending request.
    host.editor->setContentScaleFactor(1.0f);
    host.openMenu();
    host.pickMenuRow(2 + 2);
    ASSERT_EQ(host.plugFrame.resizes.size(), 3u);
    EXPECT_EQ(host.plugFrame.resizes[2].getWidth(), 932);
    host.loop.advance(10);
    EXPECT_EQ(host.plugFrame.resizes.size(), 3u);
}

TEST(PluginView, a_content_scale_before_attach_waits_on_the_host_loop_and_asks_for_nothing)
{
    EditorHost host;
    ASSERT_TRUE(host.create());
    // The base has already given the view its frame, so the view can find the host's run loop
    // before it is attached.
    ASSERT_EQ(host.editor->setContentScaleFactor(1.5f), kResultTrue);
    EXPECT_EQ(host.size().getWidth(), 699);
    EXPECT_EQ(host.loop.timerCount(), 1u) << "the timer is the host's, not a toolkit thread's";
    host.loop.advance(1);
    EXPECT_TRUE(host.plugFrame.resizes.empty()) << "no window to resize yet";
    // The timer fires once and unregisters itself even though there was nothing to ask for.
    EXPECT_EQ(host.loop.timerCount(), 0u);
    ASSERT_EQ(host.view->attached(kAnyParent, kPlatformTypeX11EmbedWindowID), kResultOk);
    // The attach takes up the scale set earlier, so no resize request is needed afterwards.
    EXPECT_EQ(host.frameSize(), CRect(0, 0, 699, 687));
}

// The callback ends the view while the view's own code is still on the call stack. The view has to
// keep itself alive until that code returns, and after the callback it must not touch a frame or
// controls that may be gone.
TEST(PluginView, a_host_may_remove_and_release_the_view_inside_its_callbacks)
{
    const struct
    {
        const char* name;
        std::function<void(EditorHost&)> provoke;
        // Tells whether the case gives up the last reference. If so, the editor pointer is dead
        // afterwards and must not be read.
        bool release;
    } cases[] = {
        {"removed in the deferred resize",
         [](EditorHost& h)
         {
             h.plugFrame.onResize = [&h](IPlugView*, const ViewRect&) { h.view->removed(); };
             h.editor->setContentScaleFactor(1.25f);
             h.loop.advance(1);
         },
         false},
        {"removed and released in the deferred resize",
         [](EditorHost& h)
         {
             h.plugFrame.onResize = [&h](IPlugView*, const ViewRect&)
             {
                 h.view->removed();
                 h.view = nullptr;
             };
             h.editor->setContentScaleFactor(1.25f);
             h.loop.advance(1);
         },
         true},
        {"removed and released in a menu action",
         [](EditorHost& h)
         {
             // Here the click on the menu is still being handled when the view is removed and
             // released, so the menu and the frame are in use as well.
             h.editor->onMenuItem = [&h]
             {
                 h.view->removed();
                 h.view = nullptr;
             };
             h.openMenu();
             h.pickMenuRow(0);
         },
         true},
        {"removed in the scale change's resize",
         [](EditorHost& h)
         {
             h.plugFrame.onResize = [&h](IPlugView*, const ViewRect&) { h.view->removed(); };
             h.openMenu();
             // Row 3 is 150 %, whose resize request goes out directly from the menu click and not
             // from the timer.
             h.pickMenuRow(3);
         },
         false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        EditorHost host;
        ASSERT_TRUE(host.open());
        k.provoke(host);
        host.shot.reset();
        if (!k.release)
        {
            EXPECT_EQ(host.editor->getFrame(), nullptr);
        }
        EXPECT_EQ(host.view == nullptr, k.release);
        EXPECT_EQ(host.loop.timerCount(), 0u);
        // Four more periods on the host's loop. A timer that survived would now call into the
        // removed or destroyed view.
        host.idle(100);
    }
}

TEST(PluginView, a_view_released_while_attached_leaves_nothing_on_the_host_loop)
{
    EditorHost host;
    ASSERT_TRUE(host.open());
    host.editor->setContentScaleFactor(1.5f);
    // The poll and the deferred resize each hold a timer here, and the release has to take back
    // both.
    ASSERT_EQ(host.loop.timerCount(), 2u);
    host.shot.reset();
    host.view = nullptr; // no removed(); the leak checker sees the rest
    EXPECT_EQ(host.loop.timerCount(), 0u);
    EXPECT_EQ(host.loop.eventHandlerCount(), 0u);
}

TEST(PluginView, renders_the_test_editor_at_each_scale)
{
    // A new host for each step, with the scale and the value stored before opening, so every
    // picture shows a freshly built editor and not one that was rescaled.
    for (const double scale : kScaleSteps)
    {
        SCOPED_TRACE(scale);
        EditorHost host;
        host.controller->editorScale = scale;
        host.controller->setParamNormalized(kOut, 6.0 / 9);
        TestEditor* editor = host.open();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(host.shot->render());
        const int pct = static_cast<int>(std::lround(scale * 100));
        EXPECT_TRUE(host.shot->writePNG(std::string(MFK_TEST_IMAGE_DIR) + "/view-test-editor-" +
                                        std::to_string(pct) + ".png"));
        EXPECT_EQ(host.shot->width(), std::lround(466 * scale));
        EXPECT_EQ(host.shot->height(), std::lround(458 * scale));
        // A point that no control covers, which shows that the page background is painted at this
        // scale.
        EXPECT_EQ(host.shot->pixelAt(CPoint(300, 400)), Theme::background);
        // The slider sits at its default, 4 of 8. The editor gives the thumb's place in layout
        // units, and the pixel found there must have the accent colour.
        EXPECT_EQ(host.shot->pixelAt(
                      CPoint(editor->left->getViewSize().getCenter().x, editor->left->getThumbY())),
                  Theme::accent)
            << "the thumb of the bound slider at its parameter's value";

        host.openMenu();
        ASSERT_TRUE(host.menu());
        ASSERT_TRUE(host.shot->render());
        EXPECT_TRUE(host.shot->writePNG(std::string(MFK_TEST_IMAGE_DIR) + "/view-test-menu-" +
                                        std::to_string(pct) + ".png"));
        // The exact colour depends on the text under this point, so the test asks just that
        // something other than the page's background is there.
        EXPECT_NE(host.shot->pixelAt(host.menu()->getRect().getCenter()), Theme::background)
            << "the menu is drawn over the page";
        // Closes the menu before the page is opened, or it would still lie over the next picture.
        host.shot->key(VSTGUI::VirtualKey::Escape);

        editor->showPage(1);
        ASSERT_TRUE(host.shot->render());
        EXPECT_TRUE(host.shot->writePNG(std::string(MFK_TEST_IMAGE_DIR) + "/view-test-page-" +
                                        std::to_string(pct) + ".png"));
        // The slider stays in the frame under the page, so its centre must now show the page's
        // plain background.
        EXPECT_EQ(host.shot->pixelAt(editor->left->getViewSize().getCenter()), Theme::background)
            << "the page covers the main page";
    }
}

} // namespace
} // namespace mfk::gui::test
