// The moduleinfo.json of a module, written from what its factory reports, so that hosts can
// list the module's classes without loading it.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

namespace mfk::moduleinfo
{

// The whole file: module name and version, the factory information and every class the
// factory reports (from its version 2 records where it has them) as a host lists it, without
// snapshots.
std::string moduleInfoJson(Steinberg::IPluginFactory& factory, const std::string& moduleName,
                           const std::string& version);

} // namespace mfk::moduleinfo
