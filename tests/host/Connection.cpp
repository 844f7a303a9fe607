#include "host/Connection.h"

namespace mfk::host
{

void connect(Steinberg::Vst::IConnectionPoint* a, Steinberg::Vst::IConnectionPoint* b)
{
    if (!a || !b)
        return;
    a->connect(b);
    b->connect(a);
}

void disconnect(Steinberg::Vst::IConnectionPoint* a, Steinberg::Vst::IConnectionPoint* b)
{
    if (!a || !b)
        return;
    a->disconnect(b);
    b->disconnect(a);
}

} // namespace mfk::host
