#include "framework/gui/VectorViewBase.h"

namespace mfk::gui
{
namespace
{

constexpr const char* kFallbackFamily = "Segoe UI";

bool ready = false;
std::string family = kFallbackFamily;

} // namespace

void VectorViewBase::ensureToolkitInitialised(const std::string& /*resourceBasePath*/)
{
    if (ready)
        return;
    ready = true;
    family = kFallbackFamily;
}

bool VectorViewBase::fontsReady()
{
    return ready;
}

const std::string& VectorViewBase::fontFamily()
{
    return family;
}

void VectorViewBase::forgetFonts()
{
    ready = false;
    family = kFallbackFamily;
}

} // namespace mfk::gui
