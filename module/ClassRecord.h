// The fixed description of a plug-in factory and of the classes it creates, kept as constant
// data and read by PluginFactory.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace vxm::barvox
{

using CreateFunc = Steinberg::FUnknown* (*)(void* context);

struct FactoryRecord
{
    const char* vendor;
    const char* url;
    const char* email;
    Steinberg::int32 flags;
};

struct ClassRecord
{
    const Steinberg::FUID* cid;
    Steinberg::int32 cardinality;
    const char* category;
    const char* name;
    Steinberg::int32 classFlags;
    const char* subCategories;
    const char* vendor;
    const char* version;
    const char* sdkVersion;
    CreateFunc create; // the object with its one initial reference, or null
};

} // namespace vxm::barvox
