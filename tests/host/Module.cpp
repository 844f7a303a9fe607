#include "host/Module.h"

#include <dlfcn.h>

namespace mfk::host
{

namespace
{
using EntryFunc = bool (*)(void*);
using ExitFunc = bool (*)();
using FactoryFunc = Steinberg::IPluginFactory* (*)();

std::string bundleName(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string ext = ".vst3";
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.resize(name.size() - ext.size());
    return name;
}

bool fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}
} // namespace

std::string Module::libraryInBundle(const std::string& name)
{
    return "Contents/x86_64-linux/" + name + ".so";
}

std::unique_ptr<Module> Module::load(const std::string& bundlePath, std::string* error)
{
    std::string dir = bundlePath;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const std::string libPath = dir + "/" + libraryInBundle(bundleName(dir));

    // Kept mapped after dlclose, as in hosts that never unload a plug-in: the libraries it pulls
    // in (fontconfig, pango) keep their process-long caches reachable and symbolised, instead of
    // showing up as leaks of unloaded code.
    void* lib = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!lib)
    {
        const char* why = dlerror();
        fail(error, "cannot open " + libPath + ": " + (why ? why : "unknown error"));
        return nullptr;
    }
    std::unique_ptr<Module> module(new Module);
    module->library = lib;
    module->libraryPath = libPath;

    auto entry = reinterpret_cast<EntryFunc>(dlsym(lib, "ModuleEntry"));
    if (!entry)
    {
        fail(error, libPath + " does not export ModuleEntry");
        dlclose(lib);
        module->library = nullptr;
        return nullptr;
    }
    if (!entry(lib))
    {
        // ModuleEntry refused: a host does not call ModuleExit then.
        fail(error, "ModuleEntry of " + libPath + " failed");
        dlclose(lib);
        module->library = nullptr;
        return nullptr;
    }
    auto getFactory = reinterpret_cast<FactoryFunc>(dlsym(lib, "GetPluginFactory"));
    if (!getFactory)
    {
        fail(error, libPath + " does not export GetPluginFactory");
        return nullptr; // the destructor calls ModuleExit and closes the library
    }
    module->pluginFactory = getFactory();
    if (!module->pluginFactory)
    {
        fail(error, "GetPluginFactory of " + libPath + " returned null");
        return nullptr;
    }
    if (error)
        error->clear();
    return module;
}

Module::~Module()
{
    if (pluginFactory)
        pluginFactory->release();
    if (!library)
        return;
    if (auto exitFunc = reinterpret_cast<ExitFunc>(dlsym(library, "ModuleExit")))
        exitFunc();
    dlclose(library);
}

void* Module::symbol(const char* name) const
{
    return library ? dlsym(library, name) : nullptr;
}

} // namespace mfk::host
