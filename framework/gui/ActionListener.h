// The listener of an action control: a button that runs a function instead of editing a
// parameter.
#pragma once

#include "vstgui/lib/controls/icontrollistener.h"

#include <functional>
#include <utility>

namespace mfk::gui
{

class ActionListener : public VSTGUI::IControlListener
{
public:
    explicit ActionListener(std::function<void()> action = {}) : action(std::move(action)) {}

    void valueChanged(VSTGUI::CControl* /*control*/) override
    {
        if (action)
            action();
    }

    std::function<void()> action;
};

} // namespace mfk::gui
