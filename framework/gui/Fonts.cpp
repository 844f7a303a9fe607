#include "framework/gui/Fonts.h"

#include "framework/gui/VectorViewBase.h"

namespace mfk::gui
{

using VSTGUI::CFontDesc;
using VSTGUI::SharedPointer;

SharedPointer<CFontDesc> uiFont(double size)
{
    return VSTGUI::makeOwned<CFontDesc>(VSTGUI::UTF8String(uiFontFamily()), size,
                                        VSTGUI::kNormalFace);
}

SharedPointer<CFontDesc> uiBoldFont(double size)
{
    return VSTGUI::makeOwned<CFontDesc>(VSTGUI::UTF8String(uiFontFamily()), size,
                                        VSTGUI::kBoldFace);
}

SharedPointer<CFontDesc> monoFont(double size)
{
    return VSTGUI::makeOwned<CFontDesc>("Consolas", size, VSTGUI::kNormalFace);
}

const std::string& uiFontFamily()
{
    return VectorViewBase::fontFamily();
}

} // namespace mfk::gui
