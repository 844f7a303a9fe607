// Class ids of the product's two classes.
#pragma once

#include "pluginterfaces/base/funknown.h"

namespace vxm::barvox
{

inline const Steinberg::FUID kProcessorUid(0xE4913C5A, 0xB827064D, 0xA19F73C2, 0x48E0156B);
inline const Steinberg::FUID kControllerUid(0x7A0ED193, 0x2F64C84B, 0x8E35B719, 0xF0A6522D);

constexpr const char* kVendor = "vxm";
constexpr const char* kProcessorName = "vxm Barvox";
constexpr const char* kControllerName = "vxm Barvox Controller";
constexpr const char* kSdkVersion = "VST 3.8.1";

} // namespace vxm::barvox
