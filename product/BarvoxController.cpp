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
    if (readOrganStatusMessage(message, organ))
        return Steinberg::kResultOk;
    if (LearnedDrawbars drawbars; readDrawbarsLearnedMessage(message, drawbars))
    {
        takeLearnedDrawbars(drawbars);
        return Steinberg::kResultOk;
    }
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

template <class Make> Steinberg::tresult BarvoxController::sendToProcessor(Make&& make)
{
    try
    {
        Steinberg::IPtr<Steinberg::Vst::IMessage> message = Steinberg::owned(allocateMessage());
        if (!make(message.get()))
            return Steinberg::kResultFalse;
        return sendMessage(message);
    }
    catch (...)
    {
        return Steinberg::kInternalError;
    }
}

Steinberg::tresult BarvoxController::sendLearn(int64_t action)
{
    return sendToProcessor([action](Steinberg::Vst::IMessage* m)
                           { return makeLearnMessage(m, action); });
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

// An answer that arrives inside the call is of an earlier learn, not of this one.
Steinberg::tresult BarvoxController::startDrawbarLearn()
{
    const Steinberg::tresult r =
        sendToProcessor([](Steinberg::Vst::IMessage* m)
                        { return makeLearnMessage(m, kLearnStart, kDrawbarLearnMessageId); });
    learningDrawbars = r == Steinberg::kResultOk;
    if (learningDrawbars)
        drawbarProgress = {true, 0, 0, {}};
    return r;
}

void BarvoxController::cancelDrawbarLearn() noexcept
{
    learningDrawbars = false;
    if (!mfk::processExiting())
        sendToProcessor([](Steinberg::Vst::IMessage* m)
                        { return makeLearnMessage(m, kLearnCancel, kDrawbarLearnMessageId); });
}

void BarvoxController::pollDrawbarLearn()
{
    if (learningDrawbars)
        sendToProcessor([](Steinberg::Vst::IMessage* m)
                        { return makeLearnMessage(m, kLearnQuery, kDrawbarLearnMessageId); });
}

// The processor plays them already: the values are only taken over, not sent back.
void BarvoxController::takeLearnedDrawbars(const LearnedDrawbars& learned)
{
    const bool news = learned.count > 0 && learned.count != drawbarProgress.count;
    for (int i = 0; i < learned.count; ++i)
        settings.storeById(kSettingInputCc + static_cast<Steinberg::Vst::ParamID>(i),
                           learned.ccs[i]);
    if (learned.count > 0)
        settings.storeById(kSettingInputChannel, learned.channel);
    if (news)
        setDirty(true);
    drawbarProgress = learned;
    if (!learned.listening)
        learningDrawbars = false;
}

void BarvoxController::askOrganStatus()
{
    sendToProcessor([](Steinberg::Vst::IMessage* m) { return makeOrganQuery(m); });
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
