// The product's factory: its constant factory and class records.
#pragma once

#include "module/PluginFactory.h"

namespace vxm::barvox
{

// The one factory of the module, made on first use.
PluginFactory& barvoxFactory();

} // namespace vxm::barvox
