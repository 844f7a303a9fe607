// The building kit an editor's layout code receives: labels, controls bound to parameters or to
// the controller's settings, action controls, overlay pages, menu entries and poll and key
// actions, each recorded in the view's registry.
#pragma once

#include "framework/core/ParamDef.h"
#include "framework/core/SettingDef.h"
#include "framework/gui/ViewRegistry.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorControlBase.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"

#include "vstgui/lib/controls/ccontrol.h"
#include "vstgui/lib/crect.h"
#include "vstgui/lib/cviewcontainer.h"
#include "vstgui/lib/events.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace mfk::gui
{

// Draws button as the chosen one of its group (the primary style) or as an ordinary one;
// redraws only when that changes, so an idle poll paints nothing.
inline void showChosen(VectorActionButton* button, bool chosen)
{
    const int style = chosen ? VectorActionButton::Primary : VectorActionButton::Secondary;
    if (button && button->getStyle() != style)
        button->setStyle(style);
}

// T is the edit controller class (a ControllerBase).
template <class T> struct Frame
{
    VSTGUI::CViewContainer* container = nullptr; // where labels and controls go
    VSTGUI::CViewContainer* root = nullptr;      // null for the top frame
    VSTGUI::IControlListener* listener = nullptr;
    ViewRegistry<T>* registry = nullptr;
    T* controller = nullptr;
    VSTGUI::CRect bounds; // the size of every page
    int32_t page = 0;     // the page this frame builds: 0 the main page, n overlay page n

    // Every control of a layout is made here; one that is not bound afterwards goes through
    // addAction.
    template <class Control> Control* add(const VSTGUI::CRect& rect)
    {
        auto* control = new Control(rect, listener, -1);
        container->addView(control);
        registry->controls.push_back(control);
        return control;
    }

    VectorLabel* addLabel(const VSTGUI::CRect& rect)
    {
        auto* label = new VectorLabel(rect, std::string());
        container->addView(label);
        return label;
    }
    // With its text, font size, tone (0 primary, 1 dim) and alignment (0 left, 1 centre, 2 right).
    VectorLabel* addLabel(const VSTGUI::CRect& rect, const std::string& text, float size,
                          int tone = 0, int align = 0)
    {
        auto* label = addLabel(rect);
        label->setText(text);
        label->setFontSize(size);
        label->setTone(tone);
        label->setAlign(align);
        return label;
    }

    // A hidden, opaque, full-size page in the top container; its frame lives until the build
    // code returns.
    Frame& addPage()
    {
        auto* page = new VSTGUI::CViewContainer(bounds);
        page->setBackgroundColor(Theme::background);
        page->setTransparency(false);
        page->setVisible(false);
        VSTGUI::CViewContainer* top = root ? root : container;
        top->addView(page);
        registry->pages.push_back(page);
        auto sub = std::make_unique<Frame>(Frame{page, top, listener, registry, controller, bounds,
                                                 static_cast<int32_t>(registry->pages.size())});
        Frame& made = *sub;
        registry->subFrames.push_back(std::move(sub));
        return made;
    }

    // A frame that adds to inner, a container on this frame's page (a list's content, say),
    // and is otherwise this one.
    Frame within(VSTGUI::CViewContainer* inner) const
    {
        Frame f = *this;
        f.container = inner;
        f.root = root ? root : container;
        return f;
    }

    void addMenuItem(std::string title, std::function<void()> action)
    {
        registry->menuItems.push_back({std::move(title), std::move(action)});
    }

    void bind(VSTGUI::CControl* control, const ParamDef& def)
    {
        if (!control)
            return;
        if (auto* field = dynamic_cast<VectorNumberField*>(control))
            field->setRange(static_cast<int>(std::trunc(def.minValue)),
                            static_cast<int>(std::trunc(def.maxValue)));
        const int32_t steps = stepCount(def);
        if (steps > 0)
            if (auto* vector = dynamic_cast<VectorControlBase*>(control))
                vector->setStepCount(steps);
        control->setValue(static_cast<float>(controller->getParamNormalized(def.id)));
        control->setTag(static_cast<int32_t>(def.id));
        if (controller->isParameterReadOnly(def.id))
        {
            control->setMouseEnabled(false);
            control->setWantsFocus(false);
        }
    }

    void addAction(VSTGUI::CControl* control, std::function<void()> action)
    {
        if (!control)
            return;
        registry->listeners.push_back(std::make_unique<ActionListener>(std::move(action)));
        control->setListener(registry->listeners.back().get());
        control->setTag(-1);
        auto& controls = registry->controls;
        auto it = std::find(controls.begin(), controls.end(), control);
        if (it != controls.end())
            controls.erase(it);
    }

    // Binds control to the controller's setting id instead of a parameter: a number field
    // takes the setting's range (a controller's without the channel mode messages, which it
    // shows when a state holds one but never takes from the user), another toolkit control its
    // steps; the control shows the setting's normalized value (followed by the poll), and each
    // change the user makes is one setSetting. Nothing reaches the host's edit calls. Ignored
    // for an id that is no setting.
    void bindSetting(VSTGUI::CControl* control, uint32_t id)
    {
        const SettingDef* def = control ? controller->findSetting(id) : nullptr;
        if (!def)
            return;
        if (auto* field = dynamic_cast<VectorNumberField*>(control))
        {
            field->setRange(def->minValue, def->maxValue);
            if (def->kind == SettingKind::Controller)
                field->setValueFilter(
                    [](int v) {
                        return v >= kFirstChannelModeController ? kFirstChannelModeController - 1
                                                                : v;
                    });
        }
        else if (auto* vector = dynamic_cast<VectorControlBase*>(control))
            vector->setStepCount(settingSteps(*def));
        control->setValue(static_cast<float>(settingNormalized(*def, controller->getSetting(id))));
        T* c = controller;
        addAction(control,
                  [c, control, id]
                  {
                      if (const SettingDef* d = c->findSetting(id))
                          c->setSetting(id, settingPlain(*d, control->getValue()));
                  });
        registry->settingControls.push_back({control, id});
    }

    // Makes button pick the value plain of setting id, drawn as chosen while the setting
    // holds it (followed by the poll). Pressing the chosen one changes nothing.
    void bindSettingChoice(VectorActionButton* button, uint32_t id, int32_t plain)
    {
        if (!button || !controller->findSetting(id))
            return;
        T* c = controller;
        addAction(button,
                  [c, id, plain]
                  {
                      if (c->getSetting(id) != plain)
                          c->setSetting(id, plain);
                  });
        registry->settingChoices.push_back({button, id, plain});
        showChosen(button, controller->getSetting(id) == plain);
    }

    // Runs at the start of every poll of the view: what it fetches into the controller, the
    // bound controls show after that same poll.
    void onPoll(std::function<void()> action)
    {
        registry->pollActions.push_back({-1, std::move(action)});
    }
    // The same, only while this frame's page is the one shown.
    void onPollWhileShown(std::function<void()> action)
    {
        registry->pollActions.push_back({page, std::move(action)});
    }
    // Runs each time the view's showPage brings this frame's page up.
    void onShow(std::function<void()> action)
    {
        registry->showActions.push_back({page, std::move(action)});
    }

    // Offers each key-down of key to action before the focus view sees it, wherever the
    // focus is; the key goes no further when action answers true.
    void onKey(VSTGUI::VirtualKey key, std::function<bool()> action)
    {
        registry->keyActions.push_back({key, std::move(action)});
    }
};

} // namespace mfk::gui
