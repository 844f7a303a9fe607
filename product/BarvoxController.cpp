#include "product/BarvoxController.h"

#include "framework/core/ProcessExit.h"
#include "product/BarvoxEditor.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"
#include "product/BarvoxValueText.h"
#include "product/MorphLearn.h"

#include <new>

namespace vxm::barvox
{

BarvoxController::BarvoxController()
{
    registerSettingTable(kSettings.data(), kSettings.size());
}

Steinberg::FUnknown* BarvoxController::createInstance(void* /*context*/)
{
    try
    {
        return static_cast<Steinberg::Vst::IEditController*>(new BarvoxController);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

Steinberg::IPlugView* BarvoxController::createEditor(BarvoxController* controller)
{
    return static_cast<Steinberg::IPlugView*>(new BarvoxEditor(controller));
}

Steinberg::tresult BarvoxController::registerParameters()
{
    return registerParameterTable(kParams.data(), kParams.size());
}

Steinberg::tresult PLUGIN_API BarvoxController::notify(Steinberg::Vst::IMessage* message)
{
    LearnedController learned{};
    if (!readLearnedMessage(message, learned))
        return ControllerBaseT::notify(message);
    learning = false;
    // The processor plays it already: the values are only taken over, not sent back.
    settings.storeById(kSettingMorphCc, learned.cc);
    settings.storeById(kSettingMorphChannel, learned.channel);
    setDirty(true);
    return Steinberg::kResultOk;
}

Steinberg::tresult BarvoxController::sendLearn(int64_t action)
{
    try
    {
        Steinberg::IPtr<Steinberg::Vst::IMessage> message = Steinberg::owned(allocateMessage());
        if (!makeLearnMessage(message, action))
            return Steinberg::kResultFalse;
        return sendMessage(message);
    }
    catch (...)
    {
        return Steinberg::kInternalError;
    }
}

// An answer that arrives inside the call is of an earlier learn, not of this one.
Steinberg::tresult BarvoxController::startLearn()
{
    const Steinberg::tresult r = sendLearn(kLearnStart);
    learning = r == Steinberg::kResultOk;
    return r;
}

void BarvoxController::cancelLearn() noexcept
{
    learning = false;
    if (!mfk::processExiting())
        sendLearn(kLearnCancel);
}

void BarvoxController::pollLearn()
{
    if (learning)
        sendLearn(kLearnQuery);
}

std::string BarvoxController::valueText(const mfk::ParamDef& def, double plain)
{
    return barvox::valueText(def, plain);
}

std::optional<double> BarvoxController::valueFromText(const mfk::ParamDef& def,
                                                      std::string_view text)
{
    return barvox::valueFromText(def, text);
}

} // namespace vxm::barvox
