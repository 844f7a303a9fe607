// The editor's menu button: a rounded square with three bars.
#pragma once

#include "framework/gui/controls/VectorActionButton.h"

namespace mfk::gui
{

class HamburgerButton : public VectorActionButton
{
public:
    using VectorActionButton::VectorActionButton;

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;
};

} // namespace mfk::gui
