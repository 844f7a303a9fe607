// The product's editor: the main page with the "In" row, both manuals of drawbars and where the
// morph stands, the settings page with the range starts, the CC and organ presets, the first
// drawbar controller and the morph and organ settings, the registrations page, and the page of
// the organ's channel and a hardware drawbar controller.
#pragma once

#include "framework/gui/PluginView.h"
#include "product/BarvoxController.h"
#include "product/MorphStatus.h"
#include "product/OrganPage.h"
#include "product/RegistrationsPage.h"
#include "product/SettingsExtras.h"

#include <array>
#include <string>

namespace mfk::gui
{
class VectorActionButton;
class VectorCCPicker;
class VectorNumberField;
class VectorValueText;
class VectorVSlider;
} // namespace mfk::gui

namespace vxm::barvox
{

class BarvoxEditor : public mfk::gui::PluginView<BarvoxController>
{
public:
    explicit BarvoxEditor(BarvoxController* controller);
    ~BarvoxEditor() override;

    void buildLayout(Frame& frame) override;
    // Both Learns stop listening with the editor that shows them.
    void frameClosing() noexcept override;
    void buildMain(Frame& f);
    void buildSettings(Frame& f);

    // Copies the caught "In" positions into manual 0 (A) or 1 (B), one edit per changed drawbar.
    void copyInToManual(int manual);
    // Sets the eight range starts of preset k, one edit each; k above 3 does nothing.
    void applyCcPreset(int k);
    // The value range start number i (1..8) may take: strictly between its neighbours.
    int constrainRangeStart(int i, int value);

    // The text of an "In" display at normalized value v: "–" when nothing was caught.
    static std::string inText(double v);

    // Into the frame's view tree; valid from one attach to the next removal.
    std::array<mfk::gui::VectorValueText*, 9> inTexts{};
    std::array<std::array<mfk::gui::VectorVSlider*, 9>, 2> drawbars{};
    std::array<mfk::gui::VectorActionButton*, 2> manualButtons{};
    std::array<mfk::gui::VectorNumberField*, 8> rangeFields{};
    std::array<mfk::gui::VectorActionButton*, 4> presetButtons{};
    mfk::gui::VectorCCPicker* ccPicker = nullptr;
    SettingsExtras settingsExtras;
    RegistrationsPage registrations;
    OrganPage organ;
    MorphStatus morphStatus;
};

} // namespace vxm::barvox
