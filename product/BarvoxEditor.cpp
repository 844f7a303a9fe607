#include "product/BarvoxEditor.h"

#include "framework/core/ParamText.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorCCPicker.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "framework/gui/controls/VectorVSlider.h"
#include "framework/gui/controls/VectorValueText.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxValueText.h"
#include "product/CcPresets.h"
#include "product/DrawbarColumns.h"
#include "product/ManualEdits.h"

#include <algorithm>
#include <cmath>

namespace vxm::barvox
{

using mfk::gui::Theme;
using VSTGUI::CColor;
using VSTGUI::CRect;

namespace
{

const mfk::ParamDef& row(uint32_t id)
{
    return *findParam(id);
}

using Frame = BarvoxEditor::Frame;

mfk::gui::VectorLabel* label(Frame& f, const CRect& r, const std::string& text, float size,
                             int tone, int align, bool bold)
{
    auto* l = f.addLabel(r, text, size, tone, align);
    l->setBold(bold);
    return l;
}

constexpr double kSettingsRowTop = 78;
constexpr double kSettingsRowPitch = 34;
constexpr double kSettingsRowHeight = 26;

double settingsRow(int i)
{
    return kSettingsRowTop + kSettingsRowPitch * i;
}

} // namespace

BarvoxEditor::BarvoxEditor(BarvoxController* controller)
    : mfk::gui::PluginView<BarvoxController>(controller)
{
}

BarvoxEditor::~BarvoxEditor() = default;

void BarvoxEditor::buildLayout(Frame& frame)
{
    buildMain(frame);
    buildSettings(frame.addPage());
    registrations.build(frame.addPage(), controller);
    organ.build(frame.addPage(), controller);
    frame.addMenuItem("Settings\u2026", [this] { showPage(1); });
    frame.addMenuItem("Registrations\u2026", [this] { showPage(2); });
    frame.addMenuItem("Organ & controller\u2026", [this] { showPage(3); });
}

void BarvoxEditor::frameClosing() noexcept
{
    // Else the next controller to arrive would silently become the morph controller.
    if (controller && controller->isLearning())
        controller->cancelLearn();
    // And the next controller messages would become the input map.
    if (controller && controller->isLearningDrawbars())
        controller->cancelDrawbarLearn();
}

void BarvoxEditor::buildMain(Frame& f)
{
    label(f, CRect(12, 0, 424, 30), "The Barvox", 15, 0, 0, true);
    morphStatus.build(f, controller);
    label(f, CRect(16, 38, 72, 62), "In", 16, 1, 1, true);
    for (int j = 0; j < kDrawbars; ++j)
    {
        const double x = drawbarColumnCentre(j);
        auto* in = f.add<mfk::gui::VectorValueText>(CRect(x - 20, 38, x + 20, 62));
        in->setTextColour(Theme::accent);
        in->setFont(13, false);
        in->setFormatter([](double v) { return inText(v); });
        f.bind(in, row(kParamIn + j));
        inTexts[j] = in;
    }
    for (int m = 0; m < 2; ++m)
    {
        const double top = m == 0 ? 74 : 266;
        auto* button = f.add<mfk::gui::VectorActionButton>(CRect(16, top, 72, top + 176));
        button->setLabel(m == 0 ? "A" : "B");
        button->setFont(20, true, Theme::textDim);
        f.addAction(button, [this, m] { copyInToManual(m); });
        manualButtons[m] = button;
        const uint32_t first = m == 0 ? kParamDrawbarA : kParamDrawbarB;
        for (int j = 0; j < kDrawbars; ++j)
        {
            const double x = drawbarColumnCentre(j);
            auto* bar = f.add<mfk::gui::VectorVSlider>(CRect(x - 20, top, x + 20, top + 176));
            bar->setFillDirection(1);
            bar->setTitle(kDrawbarColumns[j].caption);
            bar->setShowTitle(true);
            bar->setTitleFontSize(12);
            bar->setValueFontSize(13);
            bar->setFillColour(kDrawbarColumns[j].colour);
            bar->setThumbColour(kDrawbarColumns[j].colour);
            bar->setShowValue(true);
            f.bind(bar, row(first + j));
            drawbars[m][j] = bar;
        }
    }
}

void BarvoxEditor::buildSettings(Frame& f)
{
    label(f, CRect(12, 0, 424, 30), "Settings", 15, 0, 0, true);
    struct Heading
    {
        double centre;
        const char* first;
        const char* second;
    };
    const Heading headings[] = {
        {83, "Drawbar CC", "values"}, {241, "CC presets", nullptr}, {391, "First drawbar", "CC #"}};
    for (const auto& h : headings)
    {
        label(f, CRect(h.centre - 66, 38, h.centre + 66, 52), h.first, 12, 1, 1, false);
        if (h.second)
            label(f, CRect(h.centre - 66, 52, h.centre + 66, 66), h.second, 12, 1, 1, false);
    }
    for (int i = 0; i <= kRangeStarts; ++i)
    {
        const double y = settingsRow(i);
        auto* number = f.addLabel(CRect(40, y, 64, y + kSettingsRowHeight));
        number->setText(std::to_string(i));
        number->setFontSize(14);
        number->setAlign(1);
        number->setColour(Theme::accent);
        if (i == 0)
        {
            label(f, CRect(76, y, 132, y + kSettingsRowHeight), "0", 14, 0, 1, false);
            continue;
        }
        auto* field = f.add<mfk::gui::VectorNumberField>(CRect(76, y, 132, y + kSettingsRowHeight));
        field->setFontSize(14);
        f.bind(field, row(kParamRangeStart + i - 1));
        field->setValueFilter([this, i](int v) { return constrainRangeStart(i, v); });
        rangeFields[i - 1] = field;
    }
    for (int k = 0; k < static_cast<int>(kCcPresets.size()); ++k)
    {
        const double y = settingsRow(k + 1);
        auto* button =
            f.add<mfk::gui::VectorActionButton>(CRect(186, y, 296, y + kSettingsRowHeight));
        button->setLabel(kCcPresets[k].name);
        button->setFont(13, false, Theme::textDim);
        f.addAction(button, [this, k] { applyCcPreset(k); });
        presetButtons[k] = button;
    }
    ccPicker = f.add<mfk::gui::VectorCCPicker>(CRect(349, 112, 433, 228));
    f.bind(ccPicker, row(kParamFirstCc));
    settingsExtras.build(f, controller);
}

void BarvoxEditor::copyInToManual(int manual)
{
    if (!controller)
        return;
    DrawbarPositions caught{};
    for (int j = 0; j < kDrawbars; ++j)
        caught[j] = static_cast<int>(std::lround(controller->getPlainValue(row(kParamIn + j))));
    setManual(*controller, manual, caught);
}

void BarvoxEditor::applyCcPreset(int k)
{
    if (!controller || k < 0 || k >= static_cast<int>(kCcPresets.size()))
        return;
    for (int i = 0; i < kRangeStarts; ++i)
        controller->holdPlainValue(row(kParamRangeStart + i), kCcPresets[k].starts[i]);
}

int BarvoxEditor::constrainRangeStart(int i, int value)
{
    if (!controller || i < 1 || i > kRangeStarts)
        return value;
    // The stored starts put in strictly increasing order within 1..127, leaving room for the
    // starts above each one.
    std::array<long, kRangeStarts> t{};
    for (int n = 0; n < kRangeStarts; ++n)
    {
        const long s = std::lround(controller->getPlainValue(row(kParamRangeStart + n)));
        if (n == 0)
            t[n] = std::clamp(s, 1L, 120L);
        else
            t[n] = s < t[n - 1] + 1 ? t[n - 1] + 1 : std::min(s, 120L + n);
    }
    const long lo = i == 1 ? 1 : t[i - 2] + 1;
    long hi = i < kRangeStarts ? t[i] - 1 : 127;
    if (hi < lo)
        hi = lo;
    return static_cast<int>(std::clamp(static_cast<long>(value), lo, hi));
}

std::string BarvoxEditor::inText(double v)
{
    const auto& def = row(kParamIn);
    return valueText(def, mfk::plainValue(def, v));
}

} // namespace vxm::barvox
