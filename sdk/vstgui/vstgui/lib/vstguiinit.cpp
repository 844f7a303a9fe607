#include "vstguiinit.h"

#include "platform/common/cairotext.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

namespace VSTGUI
{

namespace
{
PlatformInstanceHandle moduleInstance = nullptr;

// Pango registers its GObject types once per process and GObject never unloads, so a Pango
// unloaded with the plug-in module and loaded again hangs in its type registration. Keeping the
// already loaded text libraries resident makes a module that is unloaded and reloaded safe.
constexpr const char* kResidentLibraries[] = {"libpango-1.0.so.0", "libpangoft2-1.0.so.0",
                                              "libpangocairo-1.0.so.0"};

void keepTextLibrariesResident()
{
    for (const char* name : kResidentLibraries)
        dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
} // namespace

void init(PlatformInstanceHandle instance)
{
    moduleInstance = instance;
    keepTextLibrariesResident();
    FcInit();
}

void exit()
{
    CairoText::shutdown();
    moduleInstance = nullptr;
}

} // namespace VSTGUI
