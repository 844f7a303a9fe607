// The host test kit: what a VST 3 host gives a plug-in, small enough to drive from tests and
// from the command-line host. Include this one header.
#pragma once

#include "host/ComponentHandler.h"
#include "host/Connection.h"
#include "host/EventList.h"
#include "host/FailingStream.h"
#include "host/Module.h"
#include "host/ParamValueQueue.h"
#include "host/ParameterChanges.h"
#include "host/PlugFrame.h"
#include "host/ProcessBlock.h"
#include "host/RunLoop.h"
#include "public.sdk/source/common/memorystream.h"
// Steinberg::Vst::HostApplication answers addRef and release with 1 and never deletes itself:
// keep it by value (a member or on the stack), never as owned(new HostApplication).
#include "public.sdk/source/vst/hosting/hostclasses.h"
