// The controller's value texts with any value and any UTF-16 text, on every product parameter,
// a thru parameter and an unknown id: results are the documented ones, the text stays inside
// its String128, a refused text changes nothing, and what is read or shown reads back the same.
#include "FuzzSupport.h"
#include "framework/core/ParamText.h"
#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"

#include <cmath>
#include <vector>

using namespace Steinberg;
using mfk::fuzz::Bytes;

namespace
{

constexpr Vst::ParamID kThru = 0x20010;
constexpr Vst::ParamID kUnknown = 99999;

struct Controller
{
    Controller()
    {
        controller = owned(new vxm::barvox::BarvoxController);
        FUZZ_CHECK(controller->initialize(&hostApp) == kResultOk);
    }
    Vst::HostApplication hostApp;
    IPtr<vxm::barvox::BarvoxController> controller;
};

// The text of a value, checked to end inside the String128 and to leave what follows alone.
tresult textOf(Vst::IEditController& c, Vst::ParamID id, double value, Vst::String128 out)
{
    struct
    {
        Vst::String128 text;
        Vst::TChar fence[8];
    } guarded;
    for (auto& unit : guarded.fence)
        unit = u'#';
    const tresult r = c.getParamStringByValue(id, value, guarded.text);
    for (auto unit : guarded.fence)
        FUZZ_CHECK(unit == u'#');
    if (r == kResultOk)
    {
        bool terminated = false;
        for (auto unit : guarded.text)
            terminated = terminated || unit == 0;
        FUZZ_CHECK(terminated);
        std::copy(std::begin(guarded.text), std::end(guarded.text), out);
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Controller rig;
    Vst::IEditController& c = *rig.controller;
    const auto& rows = vxm::barvox::kParams;
    Bytes in(data, size);
    const uint8_t which = in.u8() % (rows.size() + 2);
    const mfk::ParamDef* def = which < rows.size() ? &rows[which] : nullptr;
    const Vst::ParamID id = def ? def->id : (which == rows.size() ? kThru : kUnknown);
    const double shown = in.f64();
    std::vector<Vst::TChar> typed;
    while (in.left() >= 2)
        typed.push_back(static_cast<Vst::TChar>(in.u16()));
    typed.push_back(0);

    Vst::String128 text = {};
    const tresult r = textOf(c, id, shown, text);
    FUZZ_CHECK(r == (std::isnan(shown) ? kInvalidArgument
                     : id == kUnknown  ? kResultFalse
                                       : kResultOk));
    if (r == kResultOk && def)
    {
        Vst::ParamValue back = -1;
        FUZZ_CHECK(c.getParamValueByString(id, text, back) == kResultOk);
        FUZZ_CHECK(mfk::plainValue(*def, back) == mfk::plainValue(*def, shown));
    }

    Vst::ParamValue value = -1;
    const tresult t = c.getParamValueByString(id, typed.data(), value);
    FUZZ_CHECK(t == kResultOk || t == kResultFalse);
    if (t != kResultOk)
    {
        FUZZ_CHECK(value == -1);
        return 0;
    }
    FUZZ_CHECK(value >= 0.0 && value <= 1.0);
    if (def)
    {
        // A row's value read from text is one of its own; its text reads back as exactly it.
        FUZZ_CHECK(textOf(c, id, value, text) == kResultOk);
        Vst::ParamValue again = -1;
        FUZZ_CHECK(c.getParamValueByString(id, text, again) == kResultOk);
        FUZZ_CHECK(again == value);
    }
    return 0;
}
