/*
 * Keeps a control's value inside its range and reports edits to a main listener, to registered
 * listeners and to the frame. A change by the user runs as beginEdit, setValue, valueChanged,
 * endEdit. setValue only stores the value, so its caller has to send valueChanged. The editing
 * counter lets these brackets nest. isDirty compares the value with oldValue, which setDirty moves
 * away from the value or back to it.
 */
#include "ccontrol.h"

#include "../cframe.h"
#include "icontrollistener.h"

#include <algorithm>

namespace VSTGUI
{

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag,
                   CBitmap* /*pBackground*/)
    : CView(size), listener(listener), tag(tag)
{
    setWantsFocus(true);
}

CControl::CControl(const CControl& c)
    : IReference(), CView(c), listener(c.listener), tag(c.tag), oldValue(c.oldValue),
      defaultValue(c.defaultValue), value(c.value), vmin(c.vmin), vmax(c.vmax), wheelInc(c.wheelInc)
{
}

CControl::~CControl() noexcept = default;

void CControl::setValue(float val)
{
    // NaN never passes the clamp, so a control keeps a usable value.
    if (!(val >= vmin))
        val = vmin;
    else if (val > vmax)
        val = vmax;
    if (val != value)
        value = val;
}

void CControl::setValueNormalized(float val)
{
    // With min 10 and max 20, 0.25 gives 10 + 10 * 0.25 = 12.5, while 1.5 is first cut to 1 and
    // gives 20.
    val = std::clamp(val, 0.f, 1.f);
    setValue(getMin() + getRange() * val);
}

float CControl::getValueNormalized() const
{
    const float range = getRange();
    // Equal min and max would divide by zero, so an empty range reads as 0.
    return range == 0.f ? 0.f : (getValue() - getMin()) / range;
}

void CControl::setMin(float val)
{
    vmin = val;
    if (value < vmin)
        value = vmin;
}

void CControl::setMax(float val)
{
    vmax = val;
    if (value > vmax)
        value = vmax;
}

void CControl::bounceValue()
{
    if (value > vmax)
        value = vmax;
    else if (value < vmin)
        value = vmin;
}

bool CControl::checkDefaultValue(CButtonState button)
{
    if (button.isLeftButton() && button.getModifierState() == kControl)
    {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        endEdit();
        return true;
    }
    return false;
}

void CControl::setTag(int32_t val)
{
    if (listener)
        listener->controlTagWillChange(this);
    for (auto* l : subListeners)
        l->controlTagWillChange(this);
    tag = val;
    if (listener)
        listener->controlTagDidChange(this);
    for (auto* l : subListeners)
        l->controlTagDidChange(this);
}

void CControl::beginEdit()
{
    // Only the outermost begin reaches the listeners and the editor.
    if (editing++ != 0)
        return;
    // A listener may release this control during the call; the extra reference keeps it alive
    // until the method returns.
    SharedPointer<CControl> keep(this);
    if (listener)
        listener->controlBeginEdit(this);
    // Walks a copy, since a listener may register or unregister during the call and so change
    // subListeners.
    for (auto* l : std::vector<IControlListener*>(subListeners))
        l->controlBeginEdit(this);
    if (auto* frame = getFrame())
        frame->beginEdit(tag);
}

void CControl::endEdit()
{
    // An end without a begin is ignored, so the counter never drops below zero.
    if (editing == 0)
        return;
    if (--editing != 0)
        return;
    SharedPointer<CControl> keep(this);
    // The frame hears the end before the listeners do, the reverse of beginEdit.
    if (auto* frame = getFrame())
        frame->endEdit(tag);
    if (listener)
        listener->controlEndEdit(this);
    for (auto* l : std::vector<IControlListener*>(subListeners))
        l->controlEndEdit(this);
}

void CControl::registerControlListener(IControlListener* l)
{
    if (l && std::find(subListeners.begin(), subListeners.end(), l) == subListeners.end())
        subListeners.push_back(l);
}

void CControl::unregisterControlListener(IControlListener* l)
{
    subListeners.erase(std::remove(subListeners.begin(), subListeners.end(), l),
                       subListeners.end());
}

void CControl::valueChanged()
{
    SharedPointer<CControl> keep(this);
    if (listener)
        listener->valueChanged(this);
    for (auto* l : std::vector<IControlListener*>(subListeners))
        l->valueChanged(this);
}

bool CControl::isDirty() const
{
    return oldValue != value || CView::isDirty();
}

void CControl::setDirty(bool val)
{
    CView::setDirty(val);
    // Picks a number that differs from value, so that isDirty reports true: 0.5 gives -1, and a
    // value of -1 gives 0.
    if (val)
        oldValue = value != -1.f ? -1.f : 0.f;
    else
        oldValue = value;
}

} // namespace VSTGUI
