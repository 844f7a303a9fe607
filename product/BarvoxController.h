// The product's edit controller: the framework's controller over the product's parameter table.
#pragma once

#include "framework/controller/ControllerBase.h"
#include "product/DrawbarLearn.h"
#include "product/OrganStatus.h"

namespace vxm::barvox
{

class BarvoxController : public mfk::ControllerBaseT<BarvoxController>
{
public:
    BarvoxController();

    // The factory's creation function: the new controller as its IEditController, or null.
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult registerParameters() override;
    // The product's value text (BarvoxValueText), which its editor shows as well.
    std::string valueText(const mfk::ParamDef& def, double plain) override;
    std::optional<double> valueFromText(const mfk::ParamDef& def, std::string_view text) override;

    // IConnectionPoint: the processor's answer to Learn; everything else goes to the base.
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;

    // Learn of the morph controller: the next controller message at the processor's input that
    // is not a drawbar controller becomes "Morph CC" and "Morph channel". startLearn fails when
    // the processor cannot be told. Only the processor sees the input, so while learning the
    // editor's poll must call pollLearn, which asks it; once it has learned, getSetting gives
    // the new controller and isLearning is false (with a host that answers at once, right after
    // that call). Cancelling after the processor learned still brings the learned controller.
    Steinberg::tresult startLearn();
    // Tells the processor nothing once the process exits (an editor closed from a host's exit
    // handlers): the host's objects that carry messages may be gone by then.
    void cancelLearn() noexcept;
    bool isLearning() const { return learning; }
    void pollLearn();

    // Learn drawbars: the controller messages of a hardware drawbar controller's drawbars, pulled
    // in turn from 16' on, become the "Input CC" settings and their channel the "Input channel".
    // As with startLearn, only the processor sees them: while learning, the editor's poll calls
    // pollDrawbarLearn, and learnedDrawbars then tells how far it got. It ends after the ninth
    // or a cancel; what was learned until then stays.
    Steinberg::tresult startDrawbarLearn();
    void cancelDrawbarLearn() noexcept;
    bool isLearningDrawbars() const { return learningDrawbars; }
    void pollDrawbarLearn();
    const LearnedDrawbars& learnedDrawbars() const { return drawbarProgress; }

    // What the organ has now (the positions last sent, the morph controller's last value): asks
    // the processor, whose answer organStatus gives from then on (at once where the host
    // delivers messages at once).
    void askOrganStatus();
    const OrganStatus& organStatus() const { return organ; }

    // The product's editor view over controller (the framework's createView calls it).
    static Steinberg::IPlugView* createEditor(BarvoxController* controller);

private:
    Steinberg::tresult sendLearn(int64_t action);
    // Messages to the processor: make fills the allocated one, or gives null.
    template <class Make> Steinberg::tresult sendToProcessor(Make&& make);
    void takeLearnedDrawbars(const LearnedDrawbars& learned);

    bool learning = false;
    bool learningDrawbars = false;
    LearnedDrawbars drawbarProgress;
    OrganStatus organ;
};

} // namespace vxm::barvox
