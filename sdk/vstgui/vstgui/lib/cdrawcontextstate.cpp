// What the draw context does the same for every back end: its state (colours, line and font
// settings, the clip and the transform stack, saved states), the paths it makes, and where text
// sits in a rectangle.
#include "cdrawcontext.h"

#include "cgraphicspath.h"
#include "platform/common/cairotext.h"
#include "platform/common/drawcontextstate.h"

#include <algorithm>

namespace VSTGUI
{

// The push is decided once, at construction, and kept in pushed, so the destructor pops exactly
// when a matrix was pushed. An invariant transformation touches neither the stack nor the state.
CDrawContext::Transform::Transform(CDrawContext& context, const CGraphicsTransform& transformation)
    : context(context), pushed(!transformation.isInvariant())
{
    if (pushed)
        context.pushTransform(transformation);
}

CDrawContext::Transform::~Transform() noexcept
{
    if (pushed)
        context.popTransform();
}

void CDrawContext::pushTransform(const CGraphicsTransform& transformation)
{
    // The old matrix is kept whole instead of being undone by an inverse, so a pop brings back the
    // exact values without rounding.
    transformStack.push_back(state->transform);
    state->transform = state->transform * transformation;
}

void CDrawContext::popTransform()
{
    if (transformStack.empty())
        return;
    state->transform = transformStack.back();
    transformStack.pop_back();
}

const CGraphicsTransform& CDrawContext::getCurrentTransform() const
{
    return state->transform;
}

double CDrawContext::getScaleFactor() const
{
    return scaleFactor;
}

const CRect& CDrawContext::getAbsoluteClipRect() const
{
    return state->clipRect;
}

void CDrawContext::drawLine(const LinePair& line)
{
    drawLine(line.first, line.second);
}

void CDrawContext::drawLines(const LineList& lines)
{
    for (const auto& line : lines)
        drawLine(line);
}

void CDrawContext::setLineStyle(const CLineStyle& style)
{
    state->lineStyle = style;
}
const CLineStyle& CDrawContext::getLineStyle() const
{
    return state->lineStyle;
}
void CDrawContext::setLineWidth(CCoord width)
{
    // The test is written so that a negative width and a NaN both end as 0.
    state->lineWidth = width > 0. ? width : 0.;
}
CCoord CDrawContext::getLineWidth() const
{
    return state->lineWidth;
}
void CDrawContext::setDrawMode(CDrawMode mode)
{
    state->drawMode = mode;
}
CDrawMode CDrawContext::getDrawMode() const
{
    return state->drawMode;
}
void CDrawContext::setFillColor(const CColor& color)
{
    state->fillColor = color;
}
CColor CDrawContext::getFillColor() const
{
    return state->fillColor;
}
void CDrawContext::setFrameColor(const CColor& color)
{
    state->frameColor = color;
}
CColor CDrawContext::getFrameColor() const
{
    return state->frameColor;
}
void CDrawContext::setFontColor(const CColor& color)
{
    state->fontColor = color;
}
CColor CDrawContext::getFontColor() const
{
    return state->fontColor;
}
void CDrawContext::setGlobalAlpha(float newAlpha)
{
    state->globalAlpha = std::clamp(newAlpha, 0.f, 1.f);
}
float CDrawContext::getGlobalAlpha() const
{
    return state->globalAlpha;
}

void CDrawContext::setClipRect(const CRect& clip)
{
    // The clip is stored in surface pixels, using the transform of this moment, so later
    // transforms do not move it. With a scale of 2, a clip of 10 to 20 is stored as 20 to 40, then
    // cut to the surface.
    CRect r(clip);
    state->transform.transform(r);
    r.bound(surfaceRect);
    state->clipRect = r;
}

CRect& CDrawContext::getClipRect(CRect& clip) const
{
    clip = state->clipRect;
    // This goes back from surface pixels to the coordinates in force now, which may differ from
    // those the clip was set in. A mirroring transform swaps the edges, hence the normalize.
    state->transform.inverse().transform(clip);
    clip.normalize();
    return clip;
}

void CDrawContext::resetClipRect()
{
    state->clipRect = surfaceRect;
}

void CDrawContext::setFont(const CFontRef font, const CCoord& size, const int32_t& style)
{
    if (!font)
        return;
    // With nothing to override, the caller's font itself is shared.
    if (size <= 0. && style < 0)
    {
        state->font = font;
        return;
    }
    // A changed size or style goes into a private copy, because the font passed in may be a shared
    // one such as kNormalFont.
    auto copy = makeOwned<CFontDesc>(*font);
    if (size > 0.)
        copy->setSize(size);
    if (style >= 0)
        copy->setStyle(style);
    state->font = copy;
}

CFontRef CDrawContext::getFont() const
{
    return state->font;
}

void CDrawContext::saveGlobalState()
{
    // The copy includes the transform and the clip but not transformStack. A Transform object must
    // therefore begin and end within one save and restore pair, or its pop would overwrite the
    // restored matrix.
    stateStack.push_back(*state);
}

void CDrawContext::restoreGlobalState()
{
    // A restore without a matching save changes nothing.
    if (stateStack.empty())
        return;
    *state = stateStack.back();
    stateStack.pop_back();
}

CGraphicsPath* CDrawContext::createGraphicsPath()
{
    if (!ready())
        return nullptr;
    return new CGraphicsPath();
}

CGraphicsPath* CDrawContext::createRoundRectGraphicsPath(const CRect& size, CCoord radius)
{
    auto* path = createGraphicsPath();
    if (path)
        path->addRoundRect(size, radius);
    return path;
}

void CDrawContext::drawString(UTF8StringPtr string, const CRect& rect, const CHoriTxtAlign hAlign,
                              bool antialias)
{
    if (!string || !*string || !state->font)
        return;
    double ascent = 0.;
    double descent = 0.;
    CairoText::fontMetrics(*state->font, ascent, descent);
    // This places the baseline so that ascent and descent together are centred. In a rect from 0
    // to 20 with ascent 10 and descent 4, the baseline is 10 + 3 = 13, and the text spans 3 to 17.
    CPoint point(rect.left, rect.top + rect.getHeight() / 2. + (ascent - descent) / 2.);
    if (hAlign != kLeftText)
    {
        // The width is measured only when the alignment needs it. Text wider than rect sticks out
        // on both sides when centred, and on the left when right aligned.
        const double width = getStringWidth(string);
        point.x =
            hAlign == kCenterText ? rect.left + (rect.getWidth() - width) / 2. : rect.right - width;
    }
    drawString(string, point, antialias);
}

} // namespace VSTGUI
