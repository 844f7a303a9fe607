#include "product/SettingsExtras.h"

#include "framework/core/CcNames.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"
#include "product/LearnControls.h"

namespace vxm::barvox
{

using mfk::gui::Theme;
using mfk::gui::VectorActionButton;
using VSTGUI::CRect;

namespace
{

constexpr double kRowHeight = 26;
// The preset buttons' rows continue those of the CC presets (78 + 34 i, rows 1 to 4).
constexpr double kFirstOrganPresetRow = 78 + 34 * 5;

// The lower middle column: a heading over a pair of choice buttons per setting.
constexpr double kChoiceLeft = 150;
constexpr double kChoiceRight = 332;
constexpr double kChoiceGap = 4;
constexpr double kFirstChoiceTop = 290;
constexpr double kChoicePitch = 50;

// The right column under the first drawbar CC picker, centre 391.
constexpr double kMorphTop = 246;
constexpr const char* kLearnLabel = "Learn";
constexpr const char* kListeningLabel = "Listening\u2026";
constexpr const char* kChannelModeText = "Channel mode: unused";

mfk::gui::VectorLabel* heading(SettingsExtras::Frame& f, const CRect& r, const char* text)
{
    return f.addLabel(r, text, 12, 1, 1);
}

} // namespace

void SettingsExtras::build(Frame& f, BarvoxController* c)
{
    controller = c;
    if (!controller)
        return;
    for (size_t k = 0; k < kOrganPresets.size(); ++k)
    {
        const double y = kFirstOrganPresetRow + 34 * static_cast<double>(k);
        auto* button = f.add<VectorActionButton>(CRect(186, y, 296, y + kRowHeight));
        button->setLabel(kOrganPresets[k].name);
        button->setFont(13, false, Theme::textDim);
        f.addAction(button, [this, k] { applyOrganPreset(k); });
        organPresetButtons[k] = button;
    }

    // Title and value names from the setting's row; one button per value.
    const std::pair<uint32_t, std::array<VectorActionButton*, 2>*> choices[] = {
        {kSettingMorphMode, &modeButtons},
        {kSettingSendEdits, &sendEditsButtons},
        {kSettingDrawbarValues, &drawbarValuesButtons},
    };
    const double half = (kChoiceRight - kChoiceLeft - kChoiceGap) / 2;
    for (size_t n = 0; n < std::size(choices); ++n)
    {
        const auto [id, buttons] = choices[n];
        const mfk::SettingDef& row = *findSettingRow(id);
        const double top = kFirstChoiceTop + kChoicePitch * static_cast<double>(n);
        heading(f, CRect(kChoiceLeft, top, kChoiceRight, top + 14), row.title);
        for (int v = 0; v < 2; ++v)
        {
            const double left = kChoiceLeft + v * (half + kChoiceGap);
            auto* button = f.add<VectorActionButton>(
                CRect(left, top + 16, left + half, top + 16 + kRowHeight));
            button->setLabel(mfk::settingChoice(row, row.minValue + v)->name);
            f.bindSettingChoice(button, id, row.minValue + v);
            (*buttons)[v] = button;
        }
    }

    heading(f, CRect(325, kMorphTop, 457, kMorphTop + 14), "Morph controller");
    heading(f, CRect(335, kMorphTop + 16, 391, kMorphTop + 30), "CC #");
    heading(f, CRect(391, kMorphTop + 16, 447, kMorphTop + 30), "Channel");
    const double fieldTop = kMorphTop + 32;
    morphCc = f.add<mfk::gui::VectorNumberField>(CRect(339, fieldTop, 387, fieldTop + kRowHeight));
    morphCc->setFontSize(14);
    f.bindSetting(morphCc, kSettingMorphCc);
    morphChannel =
        f.add<mfk::gui::VectorNumberField>(CRect(395, fieldTop, 443, fieldTop + kRowHeight));
    morphChannel->setFontSize(14);
    f.bindSetting(morphChannel, kSettingMorphChannel);
    morphCcName = heading(f, CRect(325, fieldTop + 28, 457, fieldTop + 42), "");
    learn = f.add<VectorActionButton>(CRect(339, fieldTop + 48, 443, fieldTop + 48 + kRowHeight));
    learn->setLabel(kLearnLabel);
    f.addAction(learn, [this] { toggleLearn(); });
    followLearn(f, *controller, kMorphLearn, [this] { showMorphController(); });
}

void SettingsExtras::toggleLearn()
{
    if (!controller)
        return;
    barvox::toggleLearn(*controller, kMorphLearn, kDrawbarLearn);
    showMorphController();
}

void SettingsExtras::showMorphController()
{
    const bool listening = controller->isLearning();
    const char* label = listening ? kListeningLabel : kLearnLabel;
    if (learn->getLabel() != label)
        learn->setLabel(label);
    mfk::gui::showChosen(learn, listening);
    // The conventional name of the controller, when it has one; a channel mode message, which a
    // stored state may hold, is marked as never morphing.
    const int32_t cc = controller->getSetting(kSettingMorphCc);
    const bool channelMode = mfk::isChannelModeController(cc);
    const char* name = channelMode ? kChannelModeText : mfk::standardControllerName(cc);
    morphCcName->setText(name ? name : "");
    const VSTGUI::CColor colour = channelMode ? Theme::orange : Theme::textDim;
    if (morphCcName->getTextColour() != colour)
        morphCcName->setColour(colour);
}

void SettingsExtras::applyOrganPreset(size_t k)
{
    if (!controller || k >= kOrganPresets.size())
        return;
    const OrganPreset& preset = kOrganPresets[k];
    controller->startGroupEdit();
    controller->holdPlainValue(*findParam(kParamFirstCc), preset.firstCc);
    for (int i = 0; i < kRangeStarts; ++i)
        controller->holdPlainValue(*findParam(kParamRangeStart + i), preset.starts[i]);
    controller->setSetting(kSettingDrawbarValues, preset.drawbarValues);
    controller->finishGroupEdit();
}

} // namespace vxm::barvox
