// What the DSP and editor modules both need: the host's features and options looked up, and
// the base of the stand-in each connects its VST 3 part to in place of the part it lacks.
#pragma once

#include "formats/common/QueryInterface.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace vxm::barvox::lv2
{

// The data of a feature the host offers, or null.
inline const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f && *f; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

// The value of an option of the host's options feature with that key and type, or null.
inline const void* option(const LV2_Feature* const* features, LV2_URID_Map* map, const char* key,
                          const char* type, uint32_t size)
{
    const auto* options =
        static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    const LV2_URID k = map->map(map->handle, key);
    const LV2_URID t = map->map(map->handle, type);
    for (const LV2_Options_Option* o = options; o && o->key; ++o)
        if (o->key == k && o->type == t && o->size == size)
            return o->value;
    return nullptr;
}

// The other end of a part's connection; notify is the stand-in's own. It lives as long as its
// owner, which outlives the connection.
class StandIn : public Steinberg::Vst::IConnectionPoint
{
public:
    virtual ~StandIn() = default;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return mfk::format::answerQuery<Steinberg::Vst::IConnectionPoint>(this, iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint*) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint*) override
    {
        return Steinberg::kResultOk;
    }
};

} // namespace vxm::barvox::lv2
