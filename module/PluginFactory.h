// The module's plug-in factory: reports the factory and class records it is given and creates
// instances through the records' creation functions. It lives as long as the module.
#pragma once

#include "module/ClassRecord.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace vxm::barvox
{

class PluginFactory : public Steinberg::IPluginFactory2
{
public:
    PluginFactory(const FactoryRecord& factory, const ClassRecord* classes,
                  Steinberg::int32 classCount)
        : factory(factory), classes(classes), classCount(classCount)
    {
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid,
                                                 void** obj) SMTG_OVERRIDE;
    // Not reference counted: the factory is never destroyed before the module unloads.
    Steinberg::uint32 PLUGIN_API addRef() SMTG_OVERRIDE { return 1000; }
    Steinberg::uint32 PLUGIN_API release() SMTG_OVERRIDE { return 1000; }

    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) SMTG_OVERRIDE;
    Steinberg::int32 PLUGIN_API countClasses() SMTG_OVERRIDE { return classCount; }
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                               Steinberg::PClassInfo* info) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) SMTG_OVERRIDE;
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                                Steinberg::PClassInfo2* info) SMTG_OVERRIDE;

private:
    const ClassRecord* record(Steinberg::int32 index) const;

    FactoryRecord factory;
    const ClassRecord* classes;
    Steinberg::int32 classCount;
};

} // namespace vxm::barvox
