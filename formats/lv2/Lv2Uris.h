// The URIs that name the plug-in, its editor and the messages between them. Released URIs
// never change: hosts store them in sessions.
#pragma once

namespace vxm::barvox::lv2
{

#define VXM_BARVOX_LV2_URI "https://vxm.audio/plugins/barvox"

constexpr const char* kPluginUri = VXM_BARVOX_LV2_URI;
constexpr const char* kUiUri = VXM_BARVOX_LV2_URI "#ui";
constexpr const char* kProjectUri = VXM_BARVOX_LV2_URI "#project";

// The processor's and the controller's messages to each other, as atom objects of this type
// with the message's bytes (MessageBytes.h) as an atom:Chunk: editor -> plug-in on midi_in,
// plug-in -> editor on notify.
constexpr const char* kMessageUri = VXM_BARVOX_LV2_URI "#Message";
constexpr const char* kMessageBytesUri = VXM_BARVOX_LV2_URI "#bytes";

// The module files inside the bundle.
constexpr const char* kDspBinary = "vxm_barvox_dsp.so";
constexpr const char* kUiBinary = "vxm_barvox_ui.so";
constexpr const char* kPluginTtl = "vxm_barvox.ttl";

} // namespace vxm::barvox::lv2
