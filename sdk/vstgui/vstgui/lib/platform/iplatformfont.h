// A font as the back end draws it: the metrics of its face at its size.
#pragma once

#include "../vstguifwd.h"

namespace VSTGUI
{

class IPlatformFont : public AtomicReferenceCounted
{
public:
    // Distances from the baseline up to the face's ascent line and down to its descent line,
    // both positive, in the font's units (pixels at zoom 1).
    virtual double getAscent() const = 0;
    virtual double getDescent() const = 0;
};

} // namespace VSTGUI
