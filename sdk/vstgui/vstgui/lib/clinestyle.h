// How lines are stroked: caps, joins and dashes.
#pragma once

#include "vstguifwd.h"

#include <vector>

namespace VSTGUI
{

// A plain value that owns its dash lengths, so the array or vector passed in need not outlive the
// constructor call. An empty list means no dashes.
class CLineStyle
{
public:
    enum LineCap
    {
        kLineCapButt = 0,
        kLineCapRound,
        kLineCapSquare
    };
    enum LineJoin
    {
        kLineJoinMiter = 0,
        kLineJoinRound,
        kLineJoinBevel
    };
    using CoordVector = std::vector<CCoord>;

    // dashLengths must point to at least dashCount values, unless it is null.
    CLineStyle(LineCap cap = kLineCapButt, LineJoin join = kLineJoinMiter, CCoord dashPhase = 0.,
               uint32_t dashCount = 0, const CCoord* dashLengths = nullptr);
    CLineStyle(LineCap cap, LineJoin join, CCoord dashPhase, const CoordVector& dashLengths);

    LineCap getLineCap() const { return cap; }
    LineJoin getLineJoin() const { return join; }
    CCoord getDashPhase() const { return dashPhase; }
    uint32_t getDashCount() const { return static_cast<uint32_t>(dashLengths.size()); }
    // Gives access to the live list: changes through it alter the style, and getDashCount follows.
    CoordVector& getDashLengths() { return dashLengths; }
    const CoordVector& getDashLengths() const { return dashLengths; }

    void setLineCap(LineCap newCap) { cap = newCap; }
    void setLineJoin(LineJoin newJoin) { join = newJoin; }
    void setDashPhase(CCoord phase) { dashPhase = phase; }

    bool operator==(const CLineStyle& o) const;
    bool operator!=(const CLineStyle& o) const { return !(*this == o); }

private:
    LineCap cap;
    LineJoin join;
    CCoord dashPhase;
    CoordVector dashLengths;
};

// Constructed at run time, so static initialisers in other source files must not rely on these
// being ready.
extern const CLineStyle kLineSolid;
extern const CLineStyle kLineOnOffDash;

} // namespace VSTGUI
