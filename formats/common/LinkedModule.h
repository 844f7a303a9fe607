// The plug-in module linked into this program or library, started and ended as a host loads and
// unloads a bundle, and its factory's classes found by category.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

namespace mfk::format
{

class LinkedModule
{
public:
    // ModuleEntry; ModuleExit when it goes. Nested instances share the module's own counter.
    LinkedModule();
    ~LinkedModule();
    LinkedModule(const LinkedModule&) = delete;
    LinkedModule& operator=(const LinkedModule&) = delete;

    bool entered() const { return ok; }
    Steinberg::IPluginFactory* factory() const;
    // The first class of the factory in category (kVstAudioEffectClass,
    // kVstComponentControllerClass); false when it has none.
    bool findClass(const char* category, Steinberg::TUID cid) const;

private:
    bool ok = false;
};

} // namespace mfk::format
