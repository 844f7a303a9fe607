#include "product/BarvoxValueText.h"

#include "framework/core/ParamText.h"
#include "product/BarvoxParams.h"

namespace vxm::barvox
{
namespace
{

// U+2013, which the editor's "In" row shows for a drawbar that caught nothing.
constexpr std::string_view kNothingCaught = "\u2013";

bool isInRow(const mfk::ParamDef& def)
{
    return def.id >= kParamIn && def.id < kParamIn + kDrawbars;
}

} // namespace

std::string valueText(const mfk::ParamDef& def, double plain)
{
    if (isInRow(def) && plain < 0.0)
        return std::string(kNothingCaught);
    return mfk::plainValueText(def, plain);
}

std::optional<double> valueFromText(const mfk::ParamDef& def, std::string_view text)
{
    if (isInRow(def) && text == kNothingCaught)
        return def.minValue;
    return mfk::plainValueFromText(def, text);
}

} // namespace vxm::barvox
