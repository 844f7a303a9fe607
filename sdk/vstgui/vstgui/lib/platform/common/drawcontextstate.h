// The draw context's state, shared by its back ends.
#pragma once

#include "../../cdrawcontext.h"

namespace VSTGUI
{

struct CDrawContext::State
{
    CColor fillColor{kWhiteCColor};
    CColor frameColor{kBlackCColor};
    CColor fontColor{kBlackCColor};
    CCoord lineWidth{1.};
    CLineStyle lineStyle{kLineSolid};
    CDrawMode drawMode{kAliasing};
    SharedPointer<CFontDesc> font{kSystemFont};
    float globalAlpha{1.f};
    // In device pixels.
    CRect clipRect;
    CGraphicsTransform transform;
};

} // namespace VSTGUI
