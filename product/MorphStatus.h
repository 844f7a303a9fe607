// Where the morph stands, at the right of the main page's title strip: the morph controller's
// last value and the registration the organ has now, asked of the processor while the main page
// is shown.
#pragma once

#include "framework/gui/Frame.h"
#include "product/BarvoxController.h"

#include <string>

namespace mfk::gui
{
class VectorLabel;
}

namespace vxm::barvox
{

struct MorphStatus
{
    using Frame = mfk::gui::Frame<BarvoxController>;

    void build(Frame& f, BarvoxController* controller);

    // "Morph 64 · 88 8000 000", "–" for what the organ has not had yet; the organ channel first
    // when it is not the first.
    static std::string text(const OrganStatus& status, int organChannel);

    // Into the frame's view tree; valid from one attach to the next removal.
    mfk::gui::VectorLabel* label = nullptr;
};

} // namespace vxm::barvox
