// The URIs that name the plug-in, its editor and the messages between them. Released URIs
// never change: hosts store them in sessions.
#pragma once

namespace vxm::barvox::lv2
{

#define VXM_BARVOX_LV2_URI "https://vxm.audio/plugins/barvox"

constexpr const char* kPluginUri = VXM_BARVOX_LV2_URI;
constexpr const char* kUiUri = VXM_BARVOX_LV2_URI "#ui";
constexpr const char* kProjectUri = VXM_BARVOX_LV2_URI "#project";

// Editor -> plug-in on midi_in, plug-in -> editor on notify: atom objects of these types.
// Learn: kLearnAction (an int: the learn road's action). Learned: kLearnedCc, kLearnedChannel.
constexpr const char* kLearnUri = VXM_BARVOX_LV2_URI "#Learn";
constexpr const char* kLearnedUri = VXM_BARVOX_LV2_URI "#Learned";
constexpr const char* kLearnActionUri = VXM_BARVOX_LV2_URI "#action";
constexpr const char* kLearnedCcUri = VXM_BARVOX_LV2_URI "#cc";
constexpr const char* kLearnedChannelUri = VXM_BARVOX_LV2_URI "#channel";

// The module files inside the bundle.
constexpr const char* kDspBinary = "vxm_barvox_dsp.so";
constexpr const char* kUiBinary = "vxm_barvox_ui.so";
constexpr const char* kPluginTtl = "vxm_barvox.ttl";

} // namespace vxm::barvox::lv2
