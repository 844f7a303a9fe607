// The product's edit controller: the framework's controller over the product's parameter table.
#pragma once

#include "framework/controller/ControllerBase.h"

namespace vxm::barvox
{

class BarvoxController : public mfk::ControllerBaseT<BarvoxController>
{
public:
    // The factory's creation function: the new controller as its IEditController, or null.
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult registerParameters() override;
    // The product's value text (BarvoxValueText), which its editor shows as well.
    std::string valueText(const mfk::ParamDef& def, double plain) override;
    std::optional<double> valueFromText(const mfk::ParamDef& def, std::string_view text) override;

    // The product's editor view over controller (the framework's createView calls it).
    static Steinberg::IPlugView* createEditor(BarvoxController* controller);
};

} // namespace vxm::barvox
