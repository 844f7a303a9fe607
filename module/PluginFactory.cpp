#include "module/PluginFactory.h"

namespace vxm::barvox
{

using namespace Steinberg;

tresult PLUGIN_API PluginFactory::queryInterface(const TUID iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (iid && (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
                FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
                FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid)))
    {
        *obj = static_cast<IPluginFactory2*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (!info)
        return kInvalidArgument;
    *info = PFactoryInfo(factory.vendor, factory.url, factory.email, factory.flags);
    return kResultOk;
}

const ClassRecord* PluginFactory::record(int32 index) const
{
    return index >= 0 && index < classCount ? &classes[index] : nullptr;
}

tresult PLUGIN_API PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassRecord* r = record(index);
    if (!r || !info)
        return kInvalidArgument;
    *info = PClassInfo(r->cid->toTUID(), r->cardinality, r->category, r->name);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassRecord* r = record(index);
    if (!r || !info)
        return kInvalidArgument;
    *info = PClassInfo2(r->cid->toTUID(), r->cardinality, r->category, r->name, r->classFlags,
                        r->subCategories, r->vendor, r->version, r->sdkVersion);
    return kResultOk;
}

tresult PLUGIN_API PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !iid)
        return kInvalidArgument;
    for (int32 i = 0; i < classCount; ++i)
    {
        const ClassRecord& r = classes[i];
        if (!FUnknownPrivate::iidEqual(cid, r.cid->toTUID()) || !r.create)
            continue;
        FUnknown* instance = nullptr;
        try
        {
            instance = r.create(nullptr);
        }
        catch (...)
        {
            // No exception crosses the interface; a failed creation is a missing object.
        }
        if (!instance)
            continue;
        const tresult result = instance->queryInterface(iid, obj);
        instance->release();
        if (result == kResultOk && *obj)
            return kResultOk;
        *obj = nullptr;
    }
    return kNoInterface;
}

} // namespace vxm::barvox
