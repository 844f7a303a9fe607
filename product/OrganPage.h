// The page for the organ and a hardware drawbar controller: the organ channel, the controller's
// nine controller numbers with its channel and direction (each following the organ's own until
// set), Learn drawbars, and what caught drawbars do.
#pragma once

#include "framework/gui/Frame.h"
#include "product/BarvoxController.h"

#include <array>
#include <string>

namespace mfk::gui
{
class VectorActionButton;
class VectorLabel;
class VectorNumberField;
} // namespace mfk::gui

namespace vxm::barvox
{

struct OrganPage
{
    using Frame = mfk::gui::Frame<BarvoxController>;

    void build(Frame& f, BarvoxController* controller);

    // Learn drawbars: starts listening (ending the morph controller's Learn), or stops.
    void toggleLearn();
    // The nine input controllers back to the organ's own.
    void useOrgansControllers();
    // What the note under the controller numbers says after a Learn drawbars that took count
    // drawbars on channel (1..16).
    static std::string learnedText(int count, int channel);

    BarvoxController* controller = nullptr;
    // Into the frame's view tree; valid from one attach to the next removal.
    mfk::gui::VectorNumberField* organChannel = nullptr;
    std::array<mfk::gui::VectorNumberField*, 9> inputCcs{};
    std::array<mfk::gui::VectorLabel*, 9> captions{};
    mfk::gui::VectorNumberField* inputChannel = nullptr;
    // Index: the setting's plain value.
    std::array<mfk::gui::VectorActionButton*, 3> inputValuesButtons{};
    std::array<mfk::gui::VectorActionButton*, 2> caughtButtons{};
    mfk::gui::VectorActionButton* learn = nullptr; // lit, "Listening… 3/9" while it listens
    mfk::gui::VectorActionButton* organsOwn = nullptr;
    mfk::gui::VectorLabel* learnNote = nullptr;
    mfk::gui::VectorLabel* channelModeNote = nullptr;

private:
    // Everything the page shows of the controller's state beyond the bound controls.
    void show();

    bool listened = false; // a Learn drawbars ran since the page was built
};

} // namespace vxm::barvox
