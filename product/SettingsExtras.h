// The settings page's controls beyond the drawbar scale: the organ presets beside the CC presets,
// the morph controller with Learn, the morph mode, "Send edits at once" and "Drawbar values".
#pragma once

#include "framework/gui/Frame.h"
#include "product/BarvoxController.h"
#include "product/OrganPresets.h"

#include <array>
#include <cstddef>

namespace mfk::gui
{
class VectorActionButton;
class VectorLabel;
class VectorNumberField;
} // namespace mfk::gui

namespace vxm::barvox
{

struct SettingsExtras
{
    using Frame = mfk::gui::Frame<BarvoxController>;

    void build(Frame& f, BarvoxController* controller);

    // "First drawbar CC", "Drawbar values" and the eight range starts of organ preset k as one
    // edit group of the host; k past the table does nothing.
    void applyOrganPreset(size_t k);
    // Learn of the morph controller: starts listening, or stops when it listens.
    void toggleLearn();

    BarvoxController* controller = nullptr;
    // Into the frame's view tree; valid from one attach to the next removal.
    std::array<mfk::gui::VectorActionButton*, kOrganPresets.size()> organPresetButtons{};
    mfk::gui::VectorNumberField* morphCc = nullptr;
    mfk::gui::VectorNumberField* morphChannel = nullptr;
    mfk::gui::VectorLabel* morphCcName = nullptr;
    mfk::gui::VectorActionButton* learn = nullptr; // lit and "Listening…" while it listens
    // Index: the setting's plain value.
    std::array<mfk::gui::VectorActionButton*, 2> modeButtons{};
    std::array<mfk::gui::VectorActionButton*, 2> sendEditsButtons{};
    std::array<mfk::gui::VectorActionButton*, 2> drawbarValuesButtons{};

private:
    // The Learn button's state and the morph controller's name, as the controller has them.
    void showMorphController();
};

} // namespace vxm::barvox
