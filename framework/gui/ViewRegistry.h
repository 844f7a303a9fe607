// What an editor's build code made: the bound controls the poll follows (of parameters and of
// settings), the listeners of its action controls, its overlay pages, its menu entries, its poll
// and key actions and the frames of its pages.
#pragma once

#include "framework/gui/ActionListener.h"

#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/events.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mfk::gui
{

template <class T> struct Frame;
class VectorActionButton;

struct MenuItem
{
    std::string title; // UTF-8
    std::function<void()> action;
};

// What a key-down of key anywhere in the editor does; true when it used the key.
struct KeyAction
{
    VSTGUI::VirtualKey key;
    std::function<bool()> action;
};

// What runs at a poll, or when a page is brought up: for page (0 the main page, n overlay page
// n) only, or always for a page of -1.
struct PageAction
{
    int32_t page;
    std::function<void()> action;
};

// A control showing a setting's normalized value, or a button standing for one of its values.
struct SettingControl
{
    VSTGUI::CControl* control;
    uint32_t id;
};
struct SettingChoice
{
    VectorActionButton* button;
    uint32_t id;
    int32_t plain;
};

// Replaced by an empty one on every attach and removal of the view that owns it.
template <class T> struct ViewRegistry
{
    // Not owned: the view tree owns the controls and pages.
    std::vector<VSTGUI::CControl*> controls;
    std::vector<SettingControl> settingControls;
    std::vector<SettingChoice> settingChoices;
    std::vector<std::unique_ptr<ActionListener>> listeners;
    std::vector<VSTGUI::CViewContainer*> pages; // page number = index + 1
    std::vector<MenuItem> menuItems;
    // Run by every poll before it brings the bound controls up to date.
    std::vector<PageAction> pollActions;
    std::vector<PageAction> showActions;
    std::vector<KeyAction> keyActions;
    // Live only while the build code runs.
    std::vector<std::unique_ptr<Frame<T>>> subFrames;

    // Drops the pointers into the view tree; done before the tree goes.
    void forgetViews()
    {
        controls.clear();
        settingControls.clear();
        settingChoices.clear();
        pages.clear();
    }
};

} // namespace mfk::gui
