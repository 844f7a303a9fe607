#include "product/BarvoxController.h"

#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxValueText.h"

#include <new>

namespace vxm::barvox
{

Steinberg::FUnknown* BarvoxController::createInstance(void* /*context*/)
{
    try
    {
        return static_cast<Steinberg::Vst::IEditController*>(new BarvoxController);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

Steinberg::IPlugView* BarvoxController::createEditor(BarvoxController* controller)
{
    return static_cast<Steinberg::IPlugView*>(new BarvoxEditor(controller));
}

Steinberg::tresult BarvoxController::registerParameters()
{
    return registerParameterTable(kParams.data(), kParams.size());
}

std::string BarvoxController::valueText(const mfk::ParamDef& def, double plain)
{
    return barvox::valueText(def, plain);
}

std::optional<double> BarvoxController::valueFromText(const mfk::ParamDef& def,
                                                      std::string_view text)
{
    return barvox::valueFromText(def, text);
}

} // namespace vxm::barvox
