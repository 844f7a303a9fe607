// Direct wiring of two connection points, as a host without a message proxy does.
#pragma once

#include "pluginterfaces/vst/ivstmessage.h"

namespace mfk::host
{

void connect(Steinberg::Vst::IConnectionPoint* a, Steinberg::Vst::IConnectionPoint* b);
void disconnect(Steinberg::Vst::IConnectionPoint* a, Steinberg::Vst::IConnectionPoint* b);

} // namespace mfk::host
