// The classes of a plug-in factory as the VST 3 SDK's hosting code lists them, which is what the
// SDK's moduleinfo tools write and compare a moduleinfo.json with.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>
#include <vector>

namespace mfk::test
{

struct ListedClass
{
    std::string cid; // FUID text, 32 hex digits
    std::string category, name, vendor, version, sdkVersion;
    std::vector<std::string> subCategories;
    Steinberg::uint32 classFlags = 0;
    Steinberg::int32 cardinality = 0;
};

// Each class from its version 2 record, else its version 1 record; a class with neither is left
// out. A class without a vendor of its own gets the factory's. Sub-categories are split at '|'
// as std::getline splits them.
std::vector<ListedClass> hostListing(Steinberg::IPluginFactory& factory);

} // namespace mfk::test
