// Shared pieces of the controller tests: definition rows, a controller with the thru switch off,
// and a processor-side connection point that keeps every message it is sent.
#pragma once

#include "framework/controller/ControllerBase.h"
#include "host/HostKit.h"

#include <string>
#include <vector>

namespace mfk::test
{

template <size_t N>
ParamDef row(uint32_t id, const char16_t (&name)[N], ParamKind kind, double minValue,
             double maxValue, double defaultValue, uint16_t catchSlot = 0,
             ParamAccess access = ParamAccess::Automatable)
{
    return {id,
            name,
            N - 1,
            u"",
            0,
            kind,
            minValue,
            maxValue,
            1.0,
            defaultValue,
            ParamDispatch::Sampled,
            catchSlot,
            access};
}

inline ParamDef ccRow(uint32_t id, double defaultCc, uint16_t slot)
{
    return row(id, u"Drawbar CC", ParamKind::CcNumber, 0, 127, defaultCc, slot,
               ParamAccess::Hidden);
}

// Registers `rows`; the switch is off, so CcNumber rows take catch slots.
class CatchController : public ControllerBaseT<CatchController>
{
public:
    explicit CatchController(std::vector<ParamDef> tableRows) : rows(std::move(tableRows)) {}
    Steinberg::tresult registerParameters() override
    {
        return registerParameterTable(rows.data(), rows.size());
    }
    bool isMidiThruEnabled() override { return false; }

    using ControllerBase::catchCc;
    using ControllerBase::catchParamId;

    std::vector<ParamDef> rows;
};

// What the processor's side of the connection receives.
class FakeProcessorPeer : public Steinberg::Vst::IConnectionPoint
{
public:
    struct Received
    {
        std::string id;
        std::vector<uint8_t> rows;     // the "rows" attribute, empty when it was missing
        Steinberg::int64 paramId = -1; // an edit's "id" and "value", -1 when missing
        double value = -1;
    };

    FakeProcessorPeer();
    virtual ~FakeProcessorPeer() = default;

    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* other) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* other) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) SMTG_OVERRIDE;

    std::vector<Received> messages;

    DECLARE_FUNKNOWN_METHODS
};

// A controller with a host around it: host context, recording component handler and the peer.
template <class C> struct Rig
{
    template <class... Args>
    explicit Rig(Args&&... args) : controller(Steinberg::owned(new C(std::forward<Args>(args)...)))
    {
    }
    ~Rig() { controller->terminate(); }

    Steinberg::tresult initialize()
    {
        const Steinberg::tresult r = controller->initialize(&hostApp);
        controller->setComponentHandler(&handler);
        return r;
    }

    // The SDK's host application does not count references, so it lives here, not on the heap.
    Steinberg::Vst::HostApplication hostApp;
    host::ComponentHandler handler;
    FakeProcessorPeer peer;
    Steinberg::IPtr<C> controller;
};

// The bytes of one CC map row as the processor decodes them.
std::vector<uint8_t> ccMapRowBytes(uint32_t id, uint8_t channel, uint16_t controller);

std::u16string title(const Steinberg::Vst::String128 s);

} // namespace mfk::test
