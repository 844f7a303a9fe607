// What a page's Learn button does, for either Learn of the controller (the morph controller's
// and the drawbars'): a press starts it, ending the other (one Learn at a time), or stops it;
// Escape stops it; while it listens, each poll asks the processor what it learned.
#pragma once

#include "framework/gui/Frame.h"
#include "product/BarvoxController.h"

#include <functional>

namespace vxm::barvox
{

struct LearnKind
{
    bool (BarvoxController::*listening)() const;
    Steinberg::tresult (BarvoxController::*start)();
    void (BarvoxController::*cancel)() noexcept;
    void (BarvoxController::*ask)();
};

inline constexpr LearnKind kMorphLearn{&BarvoxController::isLearning, &BarvoxController::startLearn,
                                       &BarvoxController::cancelLearn,
                                       &BarvoxController::pollLearn};
inline constexpr LearnKind kDrawbarLearn{
    &BarvoxController::isLearningDrawbars, &BarvoxController::startDrawbarLearn,
    &BarvoxController::cancelDrawbarLearn, &BarvoxController::pollDrawbarLearn};

// Stops kind when it listens, else starts it (stopping other first); true when it started.
bool toggleLearn(BarvoxController& controller, const LearnKind& kind, const LearnKind& other);

// Escape and the poll of the page built in f; show runs after either, and at once.
void followLearn(mfk::gui::Frame<BarvoxController>& f, BarvoxController& controller,
                 const LearnKind& kind, std::function<void()> show);

} // namespace vxm::barvox
