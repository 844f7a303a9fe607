// The base of controls: a value within min and max, a tag, a listener, and edit brackets that
// nest (the listener hears only the outermost begin and end).
#pragma once

#include "../cview.h"

#include <vector>

namespace VSTGUI
{

class CControl : public CView
{
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0,
             CBitmap* pBackground = nullptr);
    CControl(const CControl& c);
    ~CControl() noexcept override;

    // Clamped to min..max.
    virtual void setValue(float val);
    virtual float getValue() const { return value; }
    virtual void setValueNormalized(float val);
    virtual float getValueNormalized() const;
    virtual void setMin(float val);
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val);
    virtual float getMax() const { return vmax; }
    float getRange() const { return getMax() - getMin(); }
    virtual void setOldValue(float val) { oldValue = val; }
    virtual float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float val) { defaultValue = val; }
    virtual float getDefaultValue() const { return defaultValue; }
    virtual void bounceValue();
    // Sets the default value on a left click with the control key; true when it did.
    virtual bool checkDefaultValue(CButtonState button);
    virtual void setWheelInc(float val) { wheelInc = val; }
    virtual float getWheelInc() const { return wheelInc; }

    virtual void setTag(int32_t val);
    virtual int32_t getTag() const { return tag; }

    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }

    virtual IControlListener* getListener() const { return listener; }
    virtual void setListener(IControlListener* l) { listener = l; }
    void registerControlListener(IControlListener* l);
    void unregisterControlListener(IControlListener* l);

    // Tells the listeners that the value changed.
    virtual void valueChanged();

    bool isDirty() const override;
    void setDirty(bool val = true) override;

    CBaseObject* newCopy() const override { return nullptr; }

protected:
    IControlListener* listener;
    int32_t tag;
    float oldValue = 1.f;
    float defaultValue = 0.5f;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float wheelInc = 0.1f;
    int32_t editing = 0;
    std::vector<IControlListener*> subListeners;
};

} // namespace VSTGUI
