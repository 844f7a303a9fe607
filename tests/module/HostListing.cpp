#include "HostListing.h"

#include "pluginterfaces/base/funknown.h"

#include <cstring>
#include <sstream>

using namespace Steinberg;

namespace mfk::test
{

namespace
{

std::string text(const char8* field, size_t size)
{
    return std::string(field, strnlen(field, size));
}

} // namespace

std::vector<ListedClass> hostListing(IPluginFactory& factory)
{
    PFactoryInfo info{};
    factory.getFactoryInfo(&info);
    const std::string factoryVendor = text(info.vendor, sizeof(info.vendor));
    FUnknownPtr<IPluginFactory2> factory2(&factory);

    std::vector<ListedClass> listed;
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        ListedClass c;
        PClassInfo2 v2{};
        PClassInfo v1{};
        TUID cid{};
        if (factory2 && factory2->getClassInfo2(i, &v2) == kResultTrue)
        {
            std::memcpy(cid, v2.cid, sizeof(TUID));
            c.category = text(v2.category, sizeof(v2.category));
            c.name = text(v2.name, sizeof(v2.name));
            c.vendor = text(v2.vendor, sizeof(v2.vendor));
            c.version = text(v2.version, sizeof(v2.version));
            c.sdkVersion = text(v2.sdkVersion, sizeof(v2.sdkVersion));
            std::stringstream parts(text(v2.subCategories, sizeof(v2.subCategories)));
            for (std::string part; std::getline(parts, part, '|');)
                c.subCategories.push_back(part);
            c.classFlags = v2.classFlags;
            c.cardinality = v2.cardinality;
        }
        else if (factory.getClassInfo(i, &v1) == kResultTrue)
        {
            std::memcpy(cid, v1.cid, sizeof(TUID));
            c.category = text(v1.category, sizeof(v1.category));
            c.name = text(v1.name, sizeof(v1.name));
            c.cardinality = v1.cardinality;
        }
        else
            continue;
        char8 cidText[33] = {};
        FUID::fromTUID(cid).toString(cidText);
        c.cid = cidText;
        if (c.vendor.empty())
            c.vendor = factoryVendor;
        listed.push_back(c);
    }
    return listed;
}

} // namespace mfk::test
