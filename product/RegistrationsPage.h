// The registrations page: well-known registrations to set on either manual, with the manual
// that holds one marked, and copies and a swap between the two manuals.
#pragma once

#include "framework/gui/Frame.h"
#include "product/BarvoxController.h"
#include "product/Registrations.h"

#include <array>

namespace mfk::gui
{
class VectorActionButton;
}

namespace vxm::barvox
{

struct RegistrationsPage
{
    using Frame = mfk::gui::Frame<BarvoxController>;

    void build(Frame& f, BarvoxController* controller);

    // Into the frame's view tree; valid from one attach to the next removal.
    // [registration][manual]: the buttons that set that registration on manual A or B.
    std::array<std::array<mfk::gui::VectorActionButton*, 2>, kRegistrations.size()> setButtons{};
    mfk::gui::VectorActionButton* copyAToB = nullptr;
    mfk::gui::VectorActionButton* copyBToA = nullptr;
    mfk::gui::VectorActionButton* swap = nullptr;
};

} // namespace vxm::barvox
