// The VST 3 bundle driven as a host drives it (the render tool's host), block by block with the
// same MIDI as the LV2 plug-in gets: notes as events, controllers, channel pressure and pitch
// bend as the parameter changes the controller's MIDI mapping names.
#pragma once

#include "PluginHost.h"
#include "lv2/LilvHost.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace vxm::barvox::lv2test
{

class Vst3Reference
{
public:
    static constexpr int kBlock = 512;

    // Opens the built bundle and starts processing at the rate; throws on failure.
    explicit Vst3Reference(double rate);

    // A parameter's plain value at frame 0 of the next block, as a host's automation point.
    void setParam(uint32_t id, int plain);
    // A setting as the editor's edit sends it.
    void setSetting(uint32_t id, int plain);
    // The host's transport from the next block on.
    void setPlaying(bool playing);
    void run(uint32_t frames, const std::vector<MidiAt>& in, std::vector<MidiAt>& out);
    // The last "In" positions the processor reported, -1 for none.
    const std::array<int, 9>& inPositions() const { return in; }

    std::vector<uint8_t> saveState();
    void loadState(const std::vector<uint8_t>& bytes);

private:
    void deliver(const MidiAt& m);

    render::PluginHost host;
    mfk::host::ProcessBlock block{kBlock};
    std::vector<std::pair<uint32_t, int>> pendingParams;
    std::array<int, 9> in;
};

} // namespace vxm::barvox::lv2test
