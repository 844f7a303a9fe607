#include "product/BarvoxController.h"

#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"

#include <new>

namespace vxm::barvox
{

BarvoxController::BarvoxController()
{
    registerSettingTable(kSettings.data(), kSettings.size());
}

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

} // namespace vxm::barvox
