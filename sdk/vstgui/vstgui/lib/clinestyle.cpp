/*
 * Builds line styles from a raw array or a vector of dash lengths, compares them by value, and
 * defines the two shared constant styles.
 */
#include "clinestyle.h"

namespace VSTGUI
{

CLineStyle::CLineStyle(LineCap cap, LineJoin join, CCoord dashPhase, uint32_t dashCount,
                       const CCoord* dashLengths)
    : cap(cap), join(join), dashPhase(dashPhase)
{
    // Without an array the list stays empty, whatever dashCount says.
    if (dashLengths)
        this->dashLengths.assign(dashLengths, dashLengths + dashCount);
}

CLineStyle::CLineStyle(LineCap cap, LineJoin join, CCoord dashPhase, const CoordVector& dashLengths)
    : cap(cap), join(join), dashPhase(dashPhase), dashLengths(dashLengths)
{
}

bool CLineStyle::operator==(const CLineStyle& o) const
{
    return cap == o.cap && join == o.join && dashPhase == o.dashPhase &&
           dashLengths == o.dashLengths;
}

namespace
{
const CCoord kDefaultDash[] = {1., 1.};
}

// The extern declarations in the header give these constants external linkage.
const CLineStyle kLineSolid;
const CLineStyle kLineOnOffDash(CLineStyle::kLineCapButt, CLineStyle::kLineJoinMiter, 0., 2,
                                kDefaultDash);

} // namespace VSTGUI
