// The base of every edit controller of the family: parameters from definition rows, the hidden
// MIDI parameters with the host MIDI mapping, the processor-state restore and the editor's zoom.
#pragma once

#include "framework/controller/EditorScale.h"
#include "framework/core/MidiIds.h"
#include "framework/core/ModuleHandle.h"
#include "framework/core/ParamDef.h"
#include "framework/core/SettingDef.h"
#include "framework/core/SettingStore.h"
#include "framework/gui/Toolkit.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mfk
{

// syncCcMap repeats for changes made during the host's restart, but only this often per call.
constexpr int kCcMapSyncPasses = 4;

class ControllerBase : public Steinberg::Vst::EditControllerEx1, public Steinberg::Vst::IMidiMapping
{
public:
    using tresult = Steinberg::tresult;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;

    ControllerBase();

    // FUnknown
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return EditControllerEx1::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return EditControllerEx1::release(); }

    // IPluginBase, IConnectionPoint
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) override;
    tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    // IEditController
    tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    // The SDK's, except that an index out of range is refused instead of thrown about.
    tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                        Steinberg::Vst::ParameterInfo& info) override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    // A parameter registered from a row shows and reads its plain value (valueText and
    // valueFromText); the others keep the SDK's text. Both refuse a null string or a NaN, clamp
    // values outside [0, 1] and refuse text that is no valid UTF-16.
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue value,
                                             Steinberg::Vst::String128 string) override;
    tresult PLUGIN_API getParamValueByString(ParamID id, Steinberg::Vst::TChar* string,
                                             ParamValue& value) override;

    // The SDK's edit report to the host; an edit of a parameter the host is not offered for
    // automation also goes to the processor by message and marks the host's project changed.
    tresult performEdit(ParamID id, ParamValue value) override;
    // A gesture that begins on a parameter whose held gesture is open ends that one first.
    tresult beginEdit(ParamID id) override;
    // Held gestures end before the handler that saw them begin goes.
    tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;
    tresult PLUGIN_API terminate() override;

    // IUnitInfo: the SDK's, with the index checked first.
    tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                   Steinberg::Vst::UnitInfo& info) override;

    // IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex,
                                                   Steinberg::int16 channel,
                                                   Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                   ParamID& id) override;

    // Hooks with working defaults, in this order.
    virtual tresult registerParameters();
    virtual bool isMidiThruEnabled();
    virtual tresult assignMidiController(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                         Steinberg::Vst::CtrlNumber midiControllerNumber,
                                         ParamID& id);
    // The UTF-8 text of a row's plain value as hosts show it; the base gives plainValueText's.
    // A product whose editor shows the same values calls one function from both places.
    virtual std::string valueText(const ParamDef& def, double plain);
    // The plain value a host's text names for a row (trimmed of white space), or nothing; the
    // base reads it with plainValueFromText.
    virtual std::optional<double> valueFromText(const ParamDef& def, std::string_view text);

    // Helpers for the product and its editor.
    tresult registerParameterTable(const ParamDef* rows, size_t count);
    double getPlainValue(const ParamDef& def);
    tresult setPlainValue(const ParamDef& def, double plain);
    bool isParameterReadOnly(ParamID id);

    // Edits a button makes, for the UI thread. A host that samples touches while it plays
    // (Ardour's Touch and Latch) records nothing of a gesture that begins and ends between two
    // of its samples, so holdPlainValue leaves the gesture open: it ends with endHeldEdits,
    // which the open editor calls a while after the last held edit (its hold clock is told of
    // each). A held edit of a parameter whose gesture is still open goes on in that gesture.
    // With no hold clock set, the gesture ends at once, as setPlainValue's does.
    tresult holdPlainValue(const ParamDef& def, double plain);
    // Ends every held gesture in the order they began; at process exit they are forgotten, as
    // the host behind the handler may be gone.
    void endHeldEdits();
    bool holdsEdit(ParamID id) const;
    // The open editor's clock, set by owner; a new clock ends the held gestures first, and so
    // does the owner's release of its clock (the release of one no longer set does nothing).
    void setHoldClock(const void* owner, std::function<void()> restart);
    void releaseHoldClock(const void* owner);

    bool sendCcMap();
    void syncCcMap();

    // Settings outside the host's parameters, for the editor (UI thread). getSetting: the plain
    // value, 0 for an id that is no setting. setSetting: one user edit, held to the setting's
    // range, handed to the processor by message and marked as a change of the host's project;
    // kInvalidArgument for an id that is no setting.
    Steinberg::int32 getSetting(ParamID id) const;
    tresult setSetting(ParamID id, Steinberg::int32 plain);
    const SettingDef* findSetting(ParamID id) const;

    OBJ_METHODS(ControllerBase, EditControllerEx1)

protected:
    // The product's settings, registered at construction; false at the first row refused.
    bool registerSettingTable(const SettingDef* rows, size_t count);

    std::array<Steinberg::int32, kCatchSlots> catchCc;
    bool inRestart = false;
    bool restartPending = false;

public:
    // Read when an editor opens and written when the user picks a zoom; kept in getState.
    double editorScale = 1.0;

protected:
    std::array<Steinberg::int32, kCatchSlots> catchParamId;
    // The settings' values as the processor's state and the editor's edits leave them.
    SettingStore settings;

private:
    bool addThruParameters();
    bool addRowParameter(const Steinberg::Vst::ParameterInfo& info, const ParamDef& def);
    // The row a parameter was registered from, or null for one made otherwise.
    const ParamDef* rowOf(ParamID id);
    void handOverEdit(ParamID id, ParamValue value);
    void sendEditMessage(ParamID id, ParamValue value);
    tresult takeCatchSlot(const ParamDef& def, Steinberg::int32 flags);
    bool appliesStateEntry(ParamID id, ParamValue value);
    // The normalized value an edit of def to plain sets, or nothing when it may not be edited.
    std::optional<ParamValue> editableValue(const ParamDef& def, double plain);

    std::vector<ParamID> heldIds; // open held gestures, in the order they began
    std::function<void()> holdClock;
    const void* holdClockOwner = nullptr;
};

// Thin template over the product's controller class; it is what creates the product's editor.
template <class T> class ControllerBaseT : public ControllerBase
{
public:
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override
    {
        if (!name || std::strcmp(name, Steinberg::Vst::ViewType::kEditor) != 0)
            return nullptr;
        try
        {
            gui::initToolkit(moduleHandle());
            return T::createEditor(static_cast<T*>(this));
        }
        catch (...)
        {
            return nullptr;
        }
    }

    // A new editor view over controller, or null; the product hides this with its own.
    static Steinberg::IPlugView* createEditor(T* /*controller*/) { return nullptr; }
};

} // namespace mfk
