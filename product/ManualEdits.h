// Whole-manual edits from the editor (registrations, copies, swaps, the caught "In" row), made
// as a user's edits: one host gesture per drawbar that changes, held open as a button's are
// (holdPlainValue), none for the others.
#pragma once

#include "product/Registrations.h"

namespace vxm::barvox
{

class BarvoxController;

// Manual 0 is A, 1 is B.
DrawbarPositions manualPositions(BarvoxController& controller, int manual);
// A negative position leaves that drawbar as it is.
void setManual(BarvoxController& controller, int manual, const DrawbarPositions& positions);
// Manual from into the other one.
void copyManual(BarvoxController& controller, int from);
void swapManuals(BarvoxController& controller);

} // namespace vxm::barvox
