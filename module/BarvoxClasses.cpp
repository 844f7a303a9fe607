#include "module/BarvoxClasses.h"

#include "framework/core/Version.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "product/BarvoxController.h"
#include "product/BarvoxIds.h"
#include "product/BarvoxProcessor.h"

#include <iterator>

namespace vxm::barvox
{

using namespace Steinberg;

namespace
{

constexpr FactoryRecord kFactoryRecord = {kVendor, "", "", PFactoryInfo::kUnicode};

constexpr ClassRecord kClassRecords[] = {
    {&kProcessorUid, PClassInfo::kManyInstances, kVstAudioEffectClass, kProcessorName,
     Vst::kDistributable, "Fx", "", mfk::kVersion, kSdkVersion, &BarvoxProcessor::createInstance},
    {&kControllerUid, PClassInfo::kManyInstances, kVstComponentControllerClass, kControllerName, 0,
     "", "", mfk::kVersion, kSdkVersion, &BarvoxController::createInstance},
};

} // namespace

PluginFactory& barvoxFactory()
{
    static PluginFactory factory(kFactoryRecord, kClassRecords,
                                 static_cast<int32>(std::size(kClassRecords)));
    return factory;
}

} // namespace vxm::barvox
