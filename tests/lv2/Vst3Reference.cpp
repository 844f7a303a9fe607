#include "lv2/Vst3Reference.h"

#include "formats/common/MidiBytes.h"
#include "product/BarvoxParams.h"

#include <stdexcept>

namespace vxm::barvox::lv2test
{

using namespace Steinberg;

Vst3Reference::Vst3Reference(double rate)
{
    std::string error;
    if (!host.open(MFK_BUNDLE_DIR, error) || !host.start(static_cast<int>(rate), kBlock, error))
        throw std::runtime_error("VST 3 bundle: " + error);
    in.fill(-1);
}

void Vst3Reference::setParam(uint32_t id, int plain)
{
    pendingParams.emplace_back(id, plain);
}

void Vst3Reference::setPlaying(bool playing)
{
    block.context.state = playing ? block.context.state | Vst::ProcessContext::kPlaying
                                  : block.context.state & ~Vst::ProcessContext::kPlaying;
}

void Vst3Reference::setSetting(uint32_t id, int plain)
{
    std::string error;
    if (!host.setSettings({{id, plain}}, error))
        throw std::runtime_error("setting: " + error);
}

// As the render tool hands MIDI to the bundle.
void Vst3Reference::deliver(const MidiAt& m)
{
    const mfk::format::HostInput input = mfk::format::hostInputOf(m.bytes.data(), m.bytes.size());
    const auto offset = static_cast<int32>(m.frame);
    if (input.kind == mfk::format::HostInput::Event)
    {
        Vst::Event e = input.event;
        e.sampleOffset = offset;
        block.inEvents.add(e);
    }
    else if (input.kind == mfk::format::HostInput::Controller)
    {
        if (const auto id = host.mappedParam(input.channel, input.number))
            block.inParams.add(*id, offset, input.value);
    }
}

void Vst3Reference::run(uint32_t frames, const std::vector<MidiAt>& input, std::vector<MidiAt>& out)
{
    block.inParams.clear();
    block.inEvents.clear();
    for (const auto& [id, plain] : pendingParams)
        block.inParams.add(id, 0, mfk::normalizedFromPlain(*findParam(id), plain));
    pendingParams.clear();
    for (const MidiAt& m : input)
        deliver(m);
    Vst::ProcessData& data = block.prepare(static_cast<int32>(frames));
    if (host.process(data) != kResultOk)
        throw std::runtime_error("process failed");
    for (const Vst::Event& e : block.outEvents.events())
    {
        uint8_t bytes[3];
        if (const size_t n = mfk::format::midiBytesOf(e, bytes))
            out.push_back(
                {static_cast<uint32_t>(e.sampleOffset), std::vector<uint8_t>(bytes, bytes + n)});
    }
    for (int i = 0; i < kDrawbars; ++i)
    {
        const uint32_t id = kParamIn + static_cast<uint32_t>(i);
        const mfk::host::ParamValueQueue* queue = block.outParams.find(id);
        if (queue && !queue->points().empty())
            in[static_cast<size_t>(i)] =
                mfk::plainFromNormalized(*findParam(id), queue->points().back().second);
    }
}

std::vector<uint8_t> Vst3Reference::saveState()
{
    std::vector<char> bytes;
    std::string error;
    if (!host.saveState(bytes, error))
        throw std::runtime_error("saveState: " + error);
    return {bytes.begin(), bytes.end()};
}

void Vst3Reference::loadState(const std::vector<uint8_t>& bytes)
{
    std::string error;
    if (!host.loadState(bytes, error))
        throw std::runtime_error("loadState: " + error);
}

} // namespace vxm::barvox::lv2test
