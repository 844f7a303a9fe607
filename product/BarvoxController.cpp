#include "product/BarvoxController.h"

#include "product/BarvoxParams.h"

#include "framework/gui/PluginView.h"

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

namespace
{

// Stands in for the product's pages until they are built: the framework's view with its menu
// button only.
class EmptyEditor final : public mfk::gui::PluginView<BarvoxController>
{
public:
    using PluginView::PluginView;
    void buildLayout(Frame& /*frame*/) override {}
};

} // namespace

Steinberg::IPlugView* BarvoxController::createEditor(BarvoxController* controller)
{
    return static_cast<Steinberg::IPlugView*>(new EmptyEditor(controller));
}

Steinberg::tresult BarvoxController::registerParameters()
{
    return registerParameterTable(kParams.data(), kParams.size());
}

} // namespace vxm::barvox
