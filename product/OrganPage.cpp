#include "product/OrganPage.h"

#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"
#include "product/DrawbarColumns.h"
#include "product/LearnControls.h"

#include <cmath>

namespace vxm::barvox
{

using mfk::gui::Theme;
using mfk::gui::VectorActionButton;
using mfk::gui::VectorLabel;
using mfk::gui::VectorNumberField;
using VSTGUI::CRect;

namespace
{

constexpr double kRowHeight = 26;
// A label column on the left, the controls from here to the right margin.
constexpr double kLabelLeft = 16;
constexpr double kControlsLeft = 156;
constexpr double kRight = 450;
constexpr double kGap = 6;

constexpr double kOrganChannelTop = 44;
constexpr double kCaptionTop = 104;
constexpr double kInputCcTop = 122;
constexpr double kLearnNoteTop = 154;
constexpr double kInputChannelTop = 176;
constexpr double kInputValuesTop = 210;
constexpr double kLearnTop = 244;
constexpr double kChannelModeNoteTop = 276;
constexpr double kCaughtTop = 306;
constexpr double kCaughtHelpTop = 340;

constexpr const char* kLearnLabel = "Learn drawbars";

VectorLabel* rowLabel(OrganPage::Frame& f, double top, const char* s)
{
    return f.addLabel(CRect(kLabelLeft, top, kControlsLeft - kGap, top + kRowHeight), s, 13);
}

// count buttons of equal width across the control column, in the row at top.
CRect buttonCell(double top, int i, int count)
{
    const double width = (kRight - kControlsLeft - kGap * (count - 1)) / count;
    const double left = kControlsLeft + i * (width + kGap);
    return CRect(left, top, left + width, top + kRowHeight);
}

// The setting's value names as a row of buttons, each choosing its value.
template <size_t N>
void choiceButtons(OrganPage::Frame& f, uint32_t id, double top,
                   std::array<VectorActionButton*, N>& buttons)
{
    const mfk::SettingDef& row = *findSettingRow(id);
    for (int v = 0; v < static_cast<int>(N); ++v)
    {
        auto* b = f.add<VectorActionButton>(buttonCell(top, v, static_cast<int>(N)));
        b->setLabel(mfk::settingChoice(row, row.minValue + v)->name);
        f.bindSettingChoice(b, id, row.minValue + v);
        buttons[static_cast<size_t>(v)] = b;
    }
}

} // namespace

void OrganPage::build(Frame& f, BarvoxController* c)
{
    auto* title = f.addLabel(CRect(12, 0, 424, 30), "Organ & controller", 15, 0, 0);
    title->setBold(true);
    controller = c;
    if (!controller)
        return;
    listened = false;

    rowLabel(f, kOrganChannelTop, "Organ channel");
    organChannel = f.add<VectorNumberField>(
        CRect(kControlsLeft, kOrganChannelTop, kControlsLeft + 48, kOrganChannelTop + kRowHeight));
    organChannel->setFontSize(14);
    f.bindSetting(organChannel, kSettingOrganChannel);
    f.addLabel(CRect(kControlsLeft + 48 + 2 * kGap, kOrganChannelTop, kRight + 4,
                     kOrganChannelTop + kRowHeight),
               "setBfree: 1 upper manual, 2 lower, 3 pedals", 12, 1, 0)
        ->setShortened(true);

    f.addLabel(CRect(kLabelLeft, 86, kRight, 100), "Hardware drawbar controller", 12, 1, 0);
    rowLabel(f, kInputCcTop, "Input CC");
    for (int j = 0; j < kDrawbars; ++j)
    {
        const double x = drawbarColumnCentre(j);
        captions[j] = f.addLabel(CRect(x - 20, kCaptionTop, x + 20, kCaptionTop + 16),
                                 kDrawbarColumns[j].caption, 12, 1, 1);
        auto* field =
            f.add<VectorNumberField>(CRect(x - 18, kInputCcTop, x + 18, kInputCcTop + kRowHeight));
        field->setFontSize(13);
        f.bindSetting(field, kSettingInputCc + static_cast<uint32_t>(j));
        inputCcs[j] = field;
    }
    learnNote =
        f.addLabel(CRect(kLabelLeft, kLearnNoteTop, kRight + 4, kLearnNoteTop + 16), "", 12, 1, 0);
    learnNote->setShortened(true);

    rowLabel(f, kInputChannelTop, "Input channel");
    inputChannel = f.add<VectorNumberField>(
        CRect(kControlsLeft, kInputChannelTop, kControlsLeft + 64, kInputChannelTop + kRowHeight));
    inputChannel->setFontSize(14);
    f.bindSetting(inputChannel, kSettingInputChannel);
    inputChannel->setSpecialValue(0, "Organ");

    rowLabel(f, kInputValuesTop, "Input values");
    choiceButtons(f, kSettingInputValues, kInputValuesTop, inputValuesButtons);

    learn = f.add<VectorActionButton>(buttonCell(kLearnTop, 0, 2));
    learn->setLabel(kLearnLabel);
    f.addAction(learn, [this] { toggleLearn(); });
    organsOwn = f.add<VectorActionButton>(buttonCell(kLearnTop, 1, 2));
    organsOwn->setLabel("Organ's own");
    f.addAction(organsOwn, [this] { useOrgansControllers(); });
    channelModeNote = f.addLabel(
        CRect(kLabelLeft, kChannelModeNoteTop, kRight + 4, kChannelModeNoteTop + 16), "", 12, 1, 0);
    channelModeNote->setColour(Theme::orange);

    rowLabel(f, kCaughtTop, "Caught drawbars");
    choiceButtons(f, kSettingCaught, kCaughtTop, caughtButtons);
    f.addLabel(CRect(kControlsLeft, kCaughtHelpTop, kRight + 4, kCaughtHelpTop + 16),
               "Show: in the \u201CIn\u201D row, for \u201CA\u201D and \u201CB\u201D to copy", 12,
               1, 0);
    f.addLabel(CRect(kControlsLeft, kCaughtHelpTop + 16, kRight + 4, kCaughtHelpTop + 32),
               "Play: to the organ at once as well, until the next morph", 12, 1, 0);

    followLearn(f, *controller, kDrawbarLearn, [this] { show(); });
}

void OrganPage::toggleLearn()
{
    if (!controller)
        return;
    listened = barvox::toggleLearn(*controller, kDrawbarLearn, kMorphLearn) || listened;
    show();
}

void OrganPage::useOrgansControllers()
{
    if (!controller)
        return;
    for (int j = 0; j < kDrawbars; ++j)
    {
        const auto id = kSettingInputCc + static_cast<uint32_t>(j);
        if (controller->getSetting(id) != kInputCcOrgans)
            controller->setSetting(id, kInputCcOrgans);
    }
}

std::string OrganPage::learnedText(int count, int channel)
{
    const std::string on = " on channel " + std::to_string(channel);
    if (count <= 0)
        return "Nothing learned: the controllers are as they were";
    if (count >= kDrawbars)
        return "Learned all nine drawbars" + on;
    return "Learned " + std::to_string(count) + " of nine drawbars" + on +
           "; the others are as they were";
}

void OrganPage::show()
{
    const bool listening = controller->isLearningDrawbars();
    const LearnedDrawbars& learned = controller->learnedDrawbars();
    const int count = listening ? learned.count : -1;

    const std::string label =
        listening ? "Listening\u2026 " + std::to_string(learned.count) + "/9" : kLearnLabel;
    if (learn->getLabel() != label)
        learn->setLabel(label);
    mfk::gui::showChosen(learn, listening);

    // The organ's own controller, dimmed, in each field that follows it.
    const long firstCc = std::lround(controller->getPlainValue(*findParam(kParamFirstCc)));
    bool channelMode = false;
    for (int j = 0; j < kDrawbars; ++j)
    {
        const long own = firstCc + j;
        inputCcs[j]->setSpecialValue(
            kInputCcOrgans, mfk::isChannelModeController(static_cast<int32_t>(own)) || own > 127
                                ? "\u2013"
                                : std::to_string(own));
        const bool marked = mfk::isChannelModeController(
            controller->getSetting(kSettingInputCc + static_cast<uint32_t>(j)));
        channelMode = channelMode || marked;
        inputCcs[j]->setTextColour(marked ? Theme::orange : Theme::text);
        inputCcs[j]->setFocusHighlight(j < count);
        const VSTGUI::CColor caption = j == count ? Theme::accent : Theme::textDim;
        if (captions[j]->getTextColour() != caption)
            captions[j]->setColour(caption);
    }

    std::string note;
    if (listening)
        note = "Pull the controller's drawbars in turn, 16' first; Escape stops";
    else if (listened)
        note = learnedText(learned.count, learned.channel);
    else
        note = "Dimmed: the organ's own controller; an empty field goes back to it";
    learnNote->setText(note);
    channelModeNote->setText(channelMode ? "Orange: a channel mode controller (120 to 127), "
                                           "never caught"
                                         : "");
}

} // namespace vxm::barvox
