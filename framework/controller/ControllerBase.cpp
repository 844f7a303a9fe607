#include "framework/controller/ControllerBase.h"

#include "framework/controller/Utf16Text.h"
#include "framework/core/EditMessage.h"
#include "framework/core/ParamText.h"
#include "framework/core/ProcessExit.h"
#include "framework/core/ProcessorState.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <utility>

namespace mfk
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

constexpr uint8 kUiStateTag[4] = {'K', 'F', 'U', 'I'};
constexpr uint32 kUiStateVersion = 1;
constexpr int32 kUiStateSize = 16;
constexpr int32 kHiddenFlags = ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly;

int32 flagsOf(ParamAccess access)
{
    switch (access)
    {
    case ParamAccess::Hidden:
        return ParameterInfo::kIsHidden;
    case ParamAccess::Output:
        return ParameterInfo::kIsHidden | ParameterInfo::kIsReadOnly;
    default:
        return ParameterInfo::kCanAutomate;
    }
}

// Titles longer than a String128 are cut; the row check keeps names within it already.
void copyTitle(String128 out, const char16_t* text, size_t length)
{
    const size_t n = length < 127 ? length : 127;
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<char16>(text[i]);
    out[n] = 0;
}

void widenTitle(String128 out, const char* ascii)
{
    size_t i = 0;
    for (; ascii[i] && i < 127; ++i)
        out[i] = static_cast<char16>(ascii[i]);
    out[i] = 0;
}

ParameterInfo hiddenInfo(ParamID id, const char* title, ParamValue defaultValue)
{
    ParameterInfo info = {};
    info.id = id;
    widenTitle(info.title, title);
    info.stepCount = 0;
    info.defaultNormalizedValue = defaultValue;
    info.unitId = kRootUnitId;
    info.flags = kHiddenFlags;
    return info;
}

void putU32(uint8* out, uint32 v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8>(v >> (8 * i));
}

// A parameter made from a definition row keeps the row, so that its values are shown and read
// in the row's plain units.
class RowParameter : public Parameter
{
public:
    RowParameter(const ParameterInfo& info, const ParamDef& row) : Parameter(info), def(row) {}
    const ParamDef def;
};

} // namespace

ControllerBase::ControllerBase()
{
    catchCc.fill(-1);
    catchParamId.fill(-1);
}

tresult PLUGIN_API ControllerBase::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (!iid)
    {
        *obj = nullptr;
        return kInvalidArgument;
    }
    QUERY_INTERFACE(iid, obj, IMidiMapping::iid, IMidiMapping)
    return EditControllerEx1::queryInterface(iid, obj);
}

tresult PLUGIN_API ControllerBase::initialize(FUnknown* context)
{
    // The SDK refuses a second call only when the first brought a context; without one every
    // parameter would be registered twice.
    if (getParameterCount() > 0)
        return kResultFalse;
    try
    {
        tresult r = EditControllerEx1::initialize(context);
        if (r != kResultOk)
            return r;
        r = registerParameters();
        if (r != kResultOk)
            return r;
        if (isMidiThruEnabled() && !addThruParameters())
            return kInternalError;
        return kResultOk;
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kInternalError;
    }
}

bool ControllerBase::addThruParameters()
{
    char title[64];
    for (uint32 number = 0; number < static_cast<uint32>(kThruNumbers); ++number)
    {
        for (uint32 channel = 0; channel < static_cast<uint32>(kMidiChannels); ++channel)
        {
            if (number == kThruChannelPressure)
                std::snprintf(title, sizeof title, "Thru Pressure ch %u", channel + 1);
            else if (number == kThruPitchBend)
                std::snprintf(title, sizeof title, "Thru PitchBend ch %u", channel + 1);
            else
                std::snprintf(title, sizeof title, "Thru CC %u ch %u", number, channel + 1);
            const ParamValue def = number == kThruPitchBend ? 0.5 : 0.0;
            if (!parameters.addParameter(hiddenInfo(thruParamId(number, channel), title, def)))
                return false;
        }
    }
    return true;
}

tresult PLUGIN_API ControllerBase::connect(IConnectionPoint* other)
{
    const tresult r = EditControllerEx1::connect(other);
    if (r != kResultOk)
        return r;
    try
    {
        sendCcMap();
    }
    catch (...)
    {
        // The map goes out again with the next change of a slot; the connection stands.
    }
    return kResultOk;
}

tresult PLUGIN_API ControllerBase::notify(IMessage* message)
{
    // The SDK's text-message handler reads the attributes without looking.
    if (message && !message->getAttributes())
        return kResultFalse;
    return EditControllerEx1::notify(message);
}

bool ControllerBase::appliesStateEntry(ParamID id, ParamValue value)
{
    // The processor's rule: only its input parameters, only values it can hold.
    if (!(value >= 0.0 && value <= 1.0))
        return false;
    Parameter* p = getParameterObject(id);
    return p && (p->getInfo().flags & ParameterInfo::kIsReadOnly) == 0;
}

tresult PLUGIN_API ControllerBase::setComponentState(IBStream* state)
{
    try
    {
        // Read exactly as the processor reads, so both sides restore the same entries.
        std::array<StateEntry, kStateApplyLimit> entries = {};
        const StateReadResult read = readState(state, entries.data(), entries.size());
        if (!read.valid)
            return kResultFalse;
        applyStateEntries(entries.data(), read.count, settings,
                          [this](const StateEntry& entry)
                          {
                              if (!appliesStateEntry(entry.id, entry.value))
                                  return false;
                              setParamNormalized(entry.id, entry.value);
                              return true;
                          });
        return kResultOk;
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult PLUGIN_API ControllerBase::getState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    uint8 bytes[kUiStateSize];
    std::memcpy(bytes, kUiStateTag, 4);
    putU32(bytes + 4, kUiStateVersion);
    uint64 bits;
    std::memcpy(&bits, &editorScale, 8);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = static_cast<uint8>(bits >> (8 * i));
    int32 written = 0;
    if (state->write(bytes, kUiStateSize, &written) != kResultOk || written != kUiStateSize)
        return kInternalError;
    return kResultOk;
}

tresult PLUGIN_API ControllerBase::setState(IBStream* state)
{
    if (!state)
        return kInvalidArgument;
    int64 start = 0;
    const bool positionKnown = state->tell(&start) == kResultOk;

    uint8 bytes[kUiStateSize] = {};
    int32 got = 0;
    while (got < kUiStateSize)
    {
        int32 n = 0;
        if (state->read(bytes + got, kUiStateSize - got, &n) != kResultOk || n <= 0)
            break;
        got += n;
    }

    const uint32 version = static_cast<uint32>(bytes[4]) | (static_cast<uint32>(bytes[5]) << 8);
    if (got == kUiStateSize && std::memcmp(bytes, kUiStateTag, 4) == 0 && version >= 1)
    {
        uint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<uint64>(bytes[8 + i]) << (8 * i);
        double stored;
        std::memcpy(&stored, &bits, 8);
        editorScale = snapEditorScale(stored);
    }
    else if (positionKnown)
    {
        state->seek(start, IBStream::kIBSeekSet, nullptr);
    }
    return kResultOk;
}

tresult PLUGIN_API ControllerBase::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    if (paramIndex < 0 || paramIndex >= getParameterCount())
        return kResultFalse;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API ControllerBase::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex < 0 || unitIndex >= getUnitCount())
        return kResultFalse;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API ControllerBase::setParamNormalized(ParamID id, ParamValue value)
{
    const tresult r = EditControllerEx1::setParamNormalized(id, value);
    if (r != kResultOk)
        return r;
    for (int slot = 0; slot < kCatchSlots; ++slot)
    {
        if (catchParamId[slot] < 0 || static_cast<ParamID>(catchParamId[slot]) != id)
            continue;
        // A NaN reads as 0, as the processor reads it.
        const double t = value > 1.0 ? 1.0 : (value >= 0.0 ? value : 0.0);
        const int32 cc = static_cast<int32>(t * 127.0 + 0.5);
        if (catchCc[slot] != cc)
        {
            catchCc[slot] = cc;
            try
            {
                syncCcMap();
            }
            catch (const std::bad_alloc&)
            {
                return kOutOfMemory;
            }
            catch (...)
            {
                return kInternalError;
            }
        }
        break;
    }
    return kResultOk;
}

tresult PLUGIN_API ControllerBase::getParamStringByValue(ParamID id, ParamValue value,
                                                         String128 string)
{
    if (!string || std::isnan(value))
        return kInvalidArgument;
    // The SDK prints the number into the String128 unbounded: 1e300 runs far past its end.
    value = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    try
    {
        const ParamDef* def = rowOf(id);
        if (!def)
            return EditControllerEx1::getParamStringByValue(id, value, string);
        writeString128(valueText(*def, plainValue(*def, value)), string);
        return kResultOk;
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kInternalError;
    }
}

tresult PLUGIN_API ControllerBase::getParamValueByString(ParamID id, TChar* string,
                                                         ParamValue& value)
{
    if (!string)
        return kInvalidArgument;
    ParamValue read = 0;
    try
    {
        if (const ParamDef* def = rowOf(id))
        {
            const std::optional<std::string> text = utf8FromUtf16(string);
            if (!text)
                return kResultFalse;
            const std::optional<double> plain = valueFromText(*def, trimmed(*text));
            if (!plain)
                return kResultFalse;
            read = normalizedFromPlain(*def, *plain);
        }
        else
        {
            const tresult r = EditControllerEx1::getParamValueByString(id, string, read);
            if (r != kResultOk)
                return r;
        }
    }
    catch (const std::range_error&)
    {
        return kResultFalse; // the SDK's UTF-16 conversion refuses a lone surrogate by throwing
    }
    catch (const std::bad_alloc&)
    {
        return kOutOfMemory;
    }
    catch (...)
    {
        return kInternalError;
    }
    if (std::isnan(read))
        return kResultFalse;
    value = read < 0.0 ? 0.0 : (read > 1.0 ? 1.0 : read);
    return kResultOk;
}

std::string ControllerBase::valueText(const ParamDef& def, double plain)
{
    return plainValueText(def, plain);
}

std::optional<double> ControllerBase::valueFromText(const ParamDef& def, std::string_view text)
{
    return plainValueFromText(def, text);
}

const ParamDef* ControllerBase::rowOf(ParamID id)
{
    const auto* p = dynamic_cast<const RowParameter*>(getParameterObject(id));
    return p ? &p->def : nullptr;
}

bool ControllerBase::addRowParameter(const ParameterInfo& info, const ParamDef& def)
{
    auto* p = new RowParameter(info, def);
    if (parameters.addParameter(p))
        return true;
    p->release();
    return false;
}

tresult ControllerBase::performEdit(ParamID id, ParamValue value)
{
    const tresult r = EditControllerEx1::performEdit(id, value);
    try
    {
        handOverEdit(id, value);
    }
    catch (...)
    {
        // The host's road still carries the edit; only the message is lost.
    }
    return r;
}

void ControllerBase::handOverEdit(ParamID id, ParamValue value)
{
    Parameter* p = getParameterObject(id);
    if (!p)
        return;
    const int32 flags = p->getInfo().flags;
    if ((flags & (ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly)) != 0)
        return;
    sendEditMessage(id, value);
    setDirty(true);
}

void ControllerBase::sendEditMessage(ParamID id, ParamValue value)
{
    IPtr<IMessage> message = owned(allocateMessage());
    if (message && writeParamEdit(*message, id, value))
        sendMessage(message);
}

bool ControllerBase::registerSettingTable(const SettingDef* rows, size_t count)
{
    if (!rows && count != 0)
        return false;
    for (size_t k = 0; k < count; ++k)
        if (!settings.add(rows[k]))
            return false;
    return true;
}

int32 ControllerBase::getSetting(ParamID id) const
{
    const int k = settings.indexOf(id);
    return k < 0 ? 0 : settings.value(static_cast<size_t>(k));
}

const SettingDef* ControllerBase::findSetting(ParamID id) const
{
    return settings.find(id);
}

tresult ControllerBase::setSetting(ParamID id, int32 plain)
{
    const int k = settings.indexOf(id);
    if (k < 0)
        return kInvalidArgument;
    const auto index = static_cast<size_t>(k);
    settings.store(index, plain);
    try
    {
        sendEditMessage(id, settingNormalized(settings.row(index), settings.value(index)));
    }
    catch (...)
    {
        // The value stands here; the processor gets it with the next edit or state.
    }
    setDirty(true);
    return kResultOk;
}

tresult PLUGIN_API ControllerBase::getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                               CtrlNumber midiControllerNumber,
                                                               ParamID& id)
{
    return assignMidiController(busIndex, channel, midiControllerNumber, id);
}

tresult ControllerBase::registerParameters()
{
    return kResultOk;
}

bool ControllerBase::isMidiThruEnabled()
{
    return true;
}

tresult ControllerBase::assignMidiController(int32 busIndex, int16 channel,
                                             CtrlNumber midiControllerNumber, ParamID& id)
{
    if (busIndex != 0)
        return kResultFalse;
    if (static_cast<uint16>(channel) >= kMidiChannels)
        return kResultFalse;
    if (midiControllerNumber < 0)
        return kResultFalse;
    for (int slot = 0; slot < kCatchSlots; ++slot)
    {
        if (catchCc[slot] == midiControllerNumber)
        {
            id = mfk::catchParamId(static_cast<uint32>(slot), static_cast<uint32>(channel));
            return kResultOk;
        }
    }
    if (!isMidiThruEnabled())
        return kResultFalse;
    if (midiControllerNumber >= kThruNumbers)
        return kResultFalse;
    id = thruParamId(static_cast<uint32>(midiControllerNumber), static_cast<uint32>(channel));
    return kResultOk;
}

tresult ControllerBase::registerParameterTable(const ParamDef* rows, size_t count)
{
    if (!rows)
        return count == 0 ? kResultOk : kInvalidArgument;
    for (size_t k = 0; k < count; ++k)
    {
        const ParamDef& def = rows[k];
        if (!isRowValid(def))
            return kInvalidArgument;
        const int32 flags = flagsOf(def.access);
        if (def.kind == ParamKind::CcNumber && !isMidiThruEnabled())
        {
            const tresult r = takeCatchSlot(def, flags);
            if (r != kResultOk)
                return r;
            continue;
        }
        ParameterInfo info = {};
        info.id = def.id;
        copyTitle(info.title, def.name, def.nameLength);
        if (def.unitsLength != 0)
            copyTitle(info.units, def.units, def.unitsLength);
        info.stepCount = stepCount(def);
        info.defaultNormalizedValue = normalizedFromPlain(def, def.defaultValue);
        info.unitId = kRootUnitId;
        info.flags = flags;
        if (!addRowParameter(info, def))
            return kInternalError;
    }
    return kResultOk;
}

tresult ControllerBase::takeCatchSlot(const ParamDef& def, int32 flags)
{
    const int32 cc = static_cast<int32>(def.defaultValue);
    const uint16 slot = def.catchSlot;
    if (catchCc[slot] != -1)
        return kInvalidArgument;
    char title[64];
    for (uint32 channel = 0; channel < static_cast<uint32>(kMidiChannels); ++channel)
    {
        std::snprintf(title, sizeof title, "CC Catch s%zu ch%zu", static_cast<size_t>(slot),
                      static_cast<size_t>(channel + 1));
        if (!parameters.addParameter(hiddenInfo(mfk::catchParamId(slot, channel), title, 0.0)))
            return kInternalError;
    }
    catchCc[slot] = cc;

    ParameterInfo info = {};
    info.id = def.id;
    copyTitle(info.title, def.name, def.nameLength);
    info.stepCount = 127;
    info.defaultNormalizedValue = cc / 127.0;
    info.unitId = kRootUnitId;
    info.flags = flags;
    if (!addRowParameter(info, def))
        return kInternalError;
    catchParamId[slot] = static_cast<int32>(def.id);
    return kResultOk;
}

double ControllerBase::getPlainValue(const ParamDef& def)
{
    return plainValue(def, getParamNormalized(def.id));
}

std::optional<ParamValue> ControllerBase::editableValue(const ParamDef& def, double plain)
{
    const double n = normalizedFromPlain(def, plain);
    // A toggle row turns NaN into 0, so the plain value is checked as well.
    if (std::isnan(plain) || std::isnan(n) || !getParameterObject(def.id) ||
        isParameterReadOnly(def.id))
        return std::nullopt;
    return n < 0.0 ? 0.0 : (n > 1.0 ? 1.0 : n);
}

tresult ControllerBase::setPlainValue(const ParamDef& def, double plain)
{
    const std::optional<ParamValue> n = editableValue(def, plain);
    if (!n)
        return kInvalidArgument;
    beginEdit(def.id);
    const tresult r = setParamNormalized(def.id, *n);
    performEdit(def.id, getParamNormalized(def.id));
    endEdit(def.id);
    return r;
}

tresult ControllerBase::holdPlainValue(const ParamDef& def, double plain)
{
    if (!holdClock)
        return setPlainValue(def, plain);
    const std::optional<ParamValue> n = editableValue(def, plain);
    if (!n)
        return kInvalidArgument;
    if (!holdsEdit(def.id))
    {
        heldIds.reserve(heldIds.size() + 1); // so that no begin goes out without its entry
        beginEdit(def.id);
        heldIds.push_back(def.id);
    }
    const tresult r = setParamNormalized(def.id, *n);
    performEdit(def.id, getParamNormalized(def.id));
    holdClock();
    return r;
}

bool ControllerBase::holdsEdit(ParamID id) const
{
    return std::find(heldIds.begin(), heldIds.end(), id) != heldIds.end();
}

void ControllerBase::endHeldEdits()
{
    // The list is taken first: the host may call back into the controller from endEdit.
    const std::vector<ParamID> ending = std::exchange(heldIds, {});
    if (processExiting())
        return;
    for (ParamID id : ending)
        endEdit(id);
}

void ControllerBase::setHoldClock(const void* owner, std::function<void()> restart)
{
    endHeldEdits();
    holdClock = std::move(restart);
    holdClockOwner = holdClock ? owner : nullptr;
}

void ControllerBase::releaseHoldClock(const void* owner)
{
    if (owner && owner == holdClockOwner)
        setHoldClock(nullptr, nullptr);
}

tresult ControllerBase::beginEdit(ParamID id)
{
    const auto held = std::find(heldIds.begin(), heldIds.end(), id);
    if (held != heldIds.end())
    {
        heldIds.erase(held);
        endEdit(id);
    }
    return EditControllerEx1::beginEdit(id);
}

tresult PLUGIN_API ControllerBase::setComponentHandler(IComponentHandler* handler)
{
    if (handler != componentHandler)
        endHeldEdits();
    return EditControllerEx1::setComponentHandler(handler);
}

tresult PLUGIN_API ControllerBase::terminate()
{
    setHoldClock(nullptr, nullptr);
    return EditControllerEx1::terminate();
}

bool ControllerBase::isParameterReadOnly(ParamID id)
{
    Parameter* p = getParameterObject(id);
    return p && (p->getInfo().flags & ParameterInfo::kIsReadOnly) != 0;
}

bool ControllerBase::sendCcMap()
{
    // Rows go out little-endian, 8 bytes each, whatever the host's byte order.
    uint8 bytes[kMaxCcMapRows * sizeof(CcMapRow)] = {};
    int rows = 0;
    for (int slot = 0; slot < kCatchSlots; ++slot)
    {
        if (catchCc[slot] == -1)
            continue;
        for (int channel = 0; channel < kMidiChannels && rows < kMaxCcMapRows; ++channel)
        {
            uint8* row = bytes + rows * sizeof(CcMapRow);
            putU32(row, mfk::catchParamId(static_cast<uint32>(slot), static_cast<uint32>(channel)));
            row[4] = static_cast<uint8>(channel);
            row[5] = 0;
            const uint16 cc = static_cast<uint16>(catchCc[slot]);
            row[6] = static_cast<uint8>(cc & 0xFF);
            row[7] = static_cast<uint8>(cc >> 8);
            ++rows;
        }
    }
    if (rows == 0)
        return false;

    IPtr<IMessage> message = owned(allocateMessage());
    if (!message)
        return false;
    message->setMessageID(kCcMapMessageId);
    IAttributeList* attributes = message->getAttributes();
    if (!attributes)
        return false;
    if (attributes->setBinary(kCcMapRowsAttr, bytes,
                              static_cast<uint32>(rows * sizeof(CcMapRow))) != kResultOk)
        return false;
    return sendMessage(message) == kResultOk;
}

void ControllerBase::syncCcMap()
{
    if (inRestart)
    {
        restartPending = true;
        return;
    }
    for (int pass = 0; pass < kCcMapSyncPasses; ++pass)
    {
        restartPending = false;
        sendCcMap();
        if (!componentHandler)
            return;
        struct RestartScope
        {
            bool& flag;
            explicit RestartScope(bool& f) : flag(f) { flag = true; }
            ~RestartScope() { flag = false; }
        } scope(inRestart);
        componentHandler->restartComponent(kMidiCCAssignmentChanged);
        if (!restartPending)
            return;
    }
}

} // namespace mfk
