// The close button of an overlay page: a bare "X".
#pragma once

#include "framework/gui/controls/VectorActionButton.h"

#include "vstgui/lib/cfont.h"

namespace mfk::gui
{

class PageCloseButton : public VectorActionButton
{
public:
    PageCloseButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag);

    VSTGUI::CBaseObject* newCopy() const override { return nullptr; }
    void draw(VSTGUI::CDrawContext* context) override;

private:
    VSTGUI::SharedPointer<VSTGUI::CFontDesc> closeFont;
};

} // namespace mfk::gui
