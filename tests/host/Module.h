// Loads a built VST 3 bundle the way a host does: on Linux dlopen, ModuleEntry, GetPluginFactory,
// and ModuleExit plus dlclose when the Module goes away (Module.cpp); on Windows the same with
// LoadLibraryW, InitDll and ExitDll (ModuleWin.cpp).
#pragma once

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include <memory>
#include <string>

namespace mfk::host
{

class Module
{
public:
    // Null on failure, with the reason in *error when error is given.
    static std::unique_ptr<Module> load(const std::string& bundlePath,
                                        std::string* error = nullptr);
    // Where the library of the bundle NAME.vst3 lies inside it on this system:
    // Contents/x86_64-linux/NAME.so, or Contents\x86_64-win\NAME.vst3.
    static std::string libraryInBundle(const std::string& name);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    void* symbol(const char* name) const;
    void* handle() const { return library; }
    // Path of the shared library inside the bundle.
    const std::string& path() const { return libraryPath; }

    template <class I> Steinberg::IPtr<I> create(const Steinberg::FUID& cid) const
    {
        if (!pluginFactory)
            return nullptr;
        void* obj = nullptr;
        if (pluginFactory->createInstance(cid.toTUID(), I::iid.toTUID(), &obj) !=
                Steinberg::kResultOk ||
            !obj)
            return nullptr;
        return Steinberg::owned(static_cast<I*>(obj));
    }

private:
    Module() = default;

    void* library = nullptr;
    std::string libraryPath;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

} // namespace mfk::host
