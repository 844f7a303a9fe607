// The registrations page: well-known registrations and the player's own (a library file of
// theirs) to set on either manual, with the manual that holds one marked; saving a manual
// under a name, Capture of what the organ has, and copies and a swap between the manuals.
#pragma once

#include "framework/gui/ActionListener.h"
#include "framework/gui/Frame.h"
#include "product/BarvoxController.h"
#include "product/RegistrationLibrary.h"
#include "product/Registrations.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace mfk::gui
{
class VectorActionButton;
class VectorLabel;
class VectorScrollList;
class VectorTextField;
} // namespace mfk::gui

namespace vxm::barvox
{

struct RegistrationsPage
{
    using Frame = mfk::gui::Frame<BarvoxController>;

    void build(Frame& f, BarvoxController* controller);

    // Reads the library again when its file changed since; the rows follow.
    void refreshLibrary();
    // Manual 0 (A) or 1 (B) into the library under the name typed.
    void saveManual(int manual);
    void deleteOwn(const OwnRegistration& r);
    // The registration the organ has now onto manual 0 or 1, as one group of edits; drawbars
    // the organ never got stay as they are.
    void capture(int manual);

    // The texts of the message line.
    static std::string damagedText(const std::vector<size_t>& lines);
    // "88 8000 000", with "–" for a position not sent yet.
    static std::string organText(const OrganStatus& status);

    struct OwnRow
    {
        OwnRegistration registration;
        mfk::gui::VectorLabel* name = nullptr;
        std::array<mfk::gui::VectorActionButton*, 2> set{};
        mfk::gui::VectorActionButton* remove = nullptr;
    };

    // Into the frame's view tree; valid from one attach to the next removal.
    // [registration][manual]: the buttons that set that registration on manual A or B.
    std::array<std::array<mfk::gui::VectorActionButton*, 2>, kRegistrations.size()> setButtons{};
    std::vector<OwnRow> ownRows;
    mfk::gui::VectorLabel* ownHeading = nullptr;
    mfk::gui::VectorScrollList* list = nullptr;
    mfk::gui::VectorTextField* name = nullptr;
    std::array<mfk::gui::VectorActionButton*, 2> saveButtons{};
    std::array<mfk::gui::VectorActionButton*, 2> captureButtons{};
    mfk::gui::VectorLabel* organ = nullptr;
    mfk::gui::VectorLabel* message = nullptr;
    mfk::gui::VectorActionButton* copyAToB = nullptr;
    mfk::gui::VectorActionButton* copyBToA = nullptr;
    mfk::gui::VectorActionButton* swap = nullptr;
    std::unique_ptr<RegistrationLibraryFile> library;

private:
    void rebuildOwnRows();
    void markHeld();
    void say(const std::string& text, bool trouble);
    // The message the library's file gives of itself: unreadable, or its damaged lines.
    void sayFileState();

    BarvoxController* controller = nullptr;
    // The listeners of the player's rows, and those of rows just replaced: a row's delete
    // button may be running its own when the rows are rebuilt, so they go a poll later.
    std::vector<std::unique_ptr<mfk::gui::ActionListener>> rowListeners, retiredListeners;
};

} // namespace vxm::barvox
