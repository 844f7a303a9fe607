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
#include "public.sdk/source/vst/hosting/hostclasses.h"
