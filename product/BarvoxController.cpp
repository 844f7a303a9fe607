#include "product/BarvoxController.h"

#include "product/BarvoxParams.h"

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

Steinberg::tresult BarvoxController::registerParameters()
{
    return registerParameterTable(kParams.data(), kParams.size());
}

} // namespace vxm::barvox
