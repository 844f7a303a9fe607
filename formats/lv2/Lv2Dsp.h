// The LV2 plug-in's DSP side: the linked VST 3 processor, driven in-process block by block. The
// atom MIDI input and the control ports become the block's events, parameter points and edit
// messages; the block's MIDI output and "In" positions go to the atom output and the control
// output ports; the processor's messages travel as atom objects to and from the editor.
#pragma once

#include "formats/common/BlockDriver.h"
#include "formats/common/Instance.h"
#include "formats/lv2/Lv2Ports.h"

#include <lv2/atom/forge.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <memory>

namespace vxm::barvox::lv2
{

class Lv2Dsp
{
public:
    // Null when the host lacks urid:map or the processor cannot be made.
    static Lv2Dsp* create(double rate, const LV2_Feature* const* features);
    ~Lv2Dsp();

    void connect(uint32_t port, void* data) noexcept;
    void activate();
    void deactivate();
    void run(uint32_t frames) noexcept;

private:
    class ControllerStandIn;

    Lv2Dsp(double rate, LV2_URID_Map* map, int32_t maxFrames);
    bool open();
    // The control ports that changed since the last block, as the processor takes them.
    void deliverPortChanges() noexcept;
    void readInput(uint32_t from, uint32_t to, uint32_t frames) noexcept;
    void readObject(const LV2_Atom_Object* object) noexcept;
    void writeOutput(uint32_t from) noexcept;
    void writeNotifications() noexcept;

    double sampleRate;
    int32_t maxFrames;
    LV2_URID_Map* map;
    struct Urids
    {
        LV2_URID midiEvent, atomSequence, atomObject, atomBlank, atomChunk, atomFloat, message,
            messageBytes, position, speed;
    } urid;

    // Before the instance, which disconnects from it as it goes.
    std::unique_ptr<ControllerStandIn> standIn;
    mfk::format::Instance instance;
    std::unique_ptr<mfk::format::BlockDriver> driver;

    const LV2_Atom_Sequence* midiIn = nullptr;
    LV2_Atom_Sequence* midiOut = nullptr;
    LV2_Atom_Sequence* notify = nullptr;
    std::array<float*, kPorts.size()> controls{};
    // The value each input port had when the processor last took it.
    std::array<float, kPorts.size()> delivered{};
    std::array<int32_t, kDrawbars> in{};
    bool playing = false;      // the host's transport, as its last position said
    uint32_t midiCapacity = 0; // bytes of events the MIDI output holds in this run
    uint32_t midiUsed = 0;
    LV2_Atom_Forge notifyForge{};
};

} // namespace vxm::barvox::lv2
