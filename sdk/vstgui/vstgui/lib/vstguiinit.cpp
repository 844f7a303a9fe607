#include "vstguiinit.h"

#include "platform/common/cairotext.h"

#include <fontconfig/fontconfig.h>

namespace VSTGUI
{

namespace
{
PlatformInstanceHandle moduleInstance = nullptr;
}

void init(PlatformInstanceHandle instance)
{
    moduleInstance = instance;
    FcInit();
}

void exit()
{
    CairoText::shutdown();
    moduleInstance = nullptr;
}

} // namespace VSTGUI
