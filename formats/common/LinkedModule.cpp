#include "formats/common/LinkedModule.h"

#include <cstring>
#include <dlfcn.h>

// The module's exported entry points, linked in from its object library.
extern "C"
{
    Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
    bool PLUGIN_API ModuleEntry(void* sharedLibraryHandle);
    bool PLUGIN_API ModuleExit();
}

namespace mfk::format
{

LinkedModule::LinkedModule()
{
    // The handle of the file that holds the module: this program, or the library it is in.
    Dl_info info{};
    void* handle = nullptr;
    if (dladdr(reinterpret_cast<void*>(&GetPluginFactory), &info) != 0)
        handle = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    // A program is named by its argv[0], which dlopen may not find: then it is the program.
    if (!handle)
        handle = dlopen(nullptr, RTLD_NOW);
    ok = ModuleEntry(handle);
    // RTLD_NOLOAD only counted one more reference to a file that stays loaded.
    if (handle)
        dlclose(handle);
}

LinkedModule::~LinkedModule()
{
    if (ok)
        ModuleExit();
}

Steinberg::IPluginFactory* LinkedModule::factory() const
{
    return ok ? GetPluginFactory() : nullptr;
}

bool LinkedModule::findClass(const char* category, Steinberg::TUID cid) const
{
    Steinberg::IPluginFactory* f = factory();
    if (!f || !category)
        return false;
    for (Steinberg::int32 i = 0; i < f->countClasses(); ++i)
    {
        Steinberg::PClassInfo info{};
        if (f->getClassInfo(i, &info) == Steinberg::kResultOk &&
            std::strncmp(info.category, category, sizeof(info.category)) == 0)
        {
            std::memcpy(cid, info.cid, sizeof(Steinberg::TUID));
            return true;
        }
    }
    return false;
}

} // namespace mfk::format
