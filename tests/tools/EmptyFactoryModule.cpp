// A VST 3 module whose factory offers no class: the bundle a user might point the renderer at
// by mistake. Built into a bundle folder of its own for the renderer's bad-input test.
#include "pluginterfaces/base/ipluginbase.h"

namespace
{

using namespace Steinberg;

class EmptyFactory : public IPluginFactory
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
            FUnknownPrivate::iidEqual(iid, IPluginFactory::iid))
        {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        if (!info)
            return kInvalidArgument;
        *info = PFactoryInfo("nobody", "", "", PFactoryInfo::kNoFlags);
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override { return 0; }
    tresult PLUGIN_API getClassInfo(int32, PClassInfo*) override { return kInvalidArgument; }
    tresult PLUGIN_API createInstance(FIDString, FIDString, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
};

} // namespace

extern "C"
{
    __attribute__((visibility("default"))) bool ModuleEntry(void*)
    {
        return true;
    }
    __attribute__((visibility("default"))) bool ModuleExit()
    {
        return true;
    }
    __attribute__((visibility("default"))) IPluginFactory* GetPluginFactory()
    {
        static EmptyFactory factory;
        return &factory;
    }
}
