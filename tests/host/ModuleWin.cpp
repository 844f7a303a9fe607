// Module for Windows hosts: LoadLibraryW on the bundle's x86_64-win module, InitDll,
// GetPluginFactory, and ExitDll plus FreeLibrary when the Module goes away.
#include "host/Module.h"
#include "platform/Utf16.h"

#include <windows.h>

namespace mfk::host
{

namespace
{
using BoolFunc = bool(PLUGIN_API*)();
using FactoryFunc = Steinberg::IPluginFactory*(PLUGIN_API*)();

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string bundleName(const std::string& dir)
{
    size_t start = dir.size();
    while (start > 0 && !isSeparator(dir[start - 1]))
        --start;
    std::string name = dir.substr(start);
    const std::string ext = ".vst3";
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.resize(name.size() - ext.size());
    return name;
}

// Through void*: FARPROC's own signature is no function's real one.
template <class F> F entryPoint(HMODULE lib, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
}

void fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
}
} // namespace

std::string Module::libraryInBundle(const std::string& name)
{
    return "Contents\\x86_64-win\\" + name + ".vst3";
}

std::unique_ptr<Module> Module::load(const std::string& bundlePath, std::string* error)
{
    std::string dir = bundlePath;
    while (dir.size() > 1 && isSeparator(dir.back()))
        dir.pop_back();
    const std::string libPath = dir + "\\" + libraryInBundle(bundleName(dir));

    HMODULE lib = LoadLibraryW(mfk::platform::toUtf16(libPath).c_str());
    if (!lib)
    {
        fail(error, "cannot open " + libPath + ": error " + std::to_string(GetLastError()));
        return nullptr;
    }
    std::unique_ptr<Module> module(new Module);
    module->library = lib;
    module->libraryPath = libPath;

    auto init = entryPoint<BoolFunc>(lib, "InitDll");
    if (!init || !init())
    {
        // A host that could not initialise the module does not call ExitDll.
        fail(error, libPath + (init ? ": InitDll failed" : " does not export InitDll"));
        FreeLibrary(lib);
        module->library = nullptr;
        return nullptr;
    }
    auto getFactory = entryPoint<FactoryFunc>(lib, "GetPluginFactory");
    if (!getFactory)
    {
        fail(error, libPath + " does not export GetPluginFactory");
        return nullptr; // the destructor calls ExitDll and frees the library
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
    auto lib = static_cast<HMODULE>(library);
    if (auto exitFunc = entryPoint<BoolFunc>(lib, "ExitDll"))
        exitFunc();
    FreeLibrary(lib);
}

void* Module::symbol(const char* name) const
{
    return library ? entryPoint<void*>(static_cast<HMODULE>(library), name) : nullptr;
}

} // namespace mfk::host
