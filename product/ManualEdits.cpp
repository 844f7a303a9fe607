#include "product/ManualEdits.h"

#include "product/BarvoxController.h"
#include "product/BarvoxParams.h"

#include <cmath>

namespace vxm::barvox
{

namespace
{
const mfk::ParamDef& drawbarRow(int manual, int j)
{
    return *findParam((manual == 0 ? kParamDrawbarA : kParamDrawbarB) + j);
}
} // namespace

DrawbarPositions manualPositions(BarvoxController& controller, int manual)
{
    DrawbarPositions p{};
    for (int j = 0; j < kDrawbars; ++j)
        p[j] = static_cast<int>(std::lround(controller.getPlainValue(drawbarRow(manual, j))));
    return p;
}

void setManual(BarvoxController& controller, int manual, const DrawbarPositions& positions)
{
    if (manual < 0 || manual > 1)
        return;
    const DrawbarPositions current = manualPositions(controller, manual);
    for (int j = 0; j < kDrawbars; ++j)
        if (positions[j] >= 0 && positions[j] != current[j])
            controller.holdPlainValue(drawbarRow(manual, j), positions[j]);
}

void copyManual(BarvoxController& controller, int from)
{
    if (from < 0 || from > 1)
        return;
    setManual(controller, 1 - from, manualPositions(controller, from));
}

void swapManuals(BarvoxController& controller)
{
    const DrawbarPositions a = manualPositions(controller, 0);
    const DrawbarPositions b = manualPositions(controller, 1);
    setManual(controller, 0, b);
    setManual(controller, 1, a);
}

} // namespace vxm::barvox
