// A small LV2 host over lilv for the tests: loads the built bundle from a private LV2_PATH,
// connects every port, runs blocks with MIDI in as an atom sequence and reads the MIDI out,
// and saves and restores a session's state as hosts do.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace vxm::barvox::lv2test
{

// A MIDI message at a frame of its block.
struct MidiAt
{
    uint32_t frame;
    std::vector<uint8_t> bytes;
    bool operator==(const MidiAt& o) const { return frame == o.frame && bytes == o.bytes; }
};
void PrintTo(const MidiAt& m, std::ostream* os);

// URIDs for the host and every instance it makes.
class UridMap
{
public:
    UridMap();
    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid) const;
    LV2_URID_Map* mapFeature() { return &mapData; }
    LV2_URID_Unmap* unmapFeature() { return &unmapData; }

private:
    std::vector<std::string> uris;
    LV2_URID_Map mapData;
    LV2_URID_Unmap unmapData;
};

// The plug-in's messages between editor and DSP as the editor sends them: a Learn action, and the
// action of such an atom (-1 for any other atom).
std::vector<uint8_t> learnAtom(UridMap& urids, int64_t action);
int64_t learnActionOf(UridMap& urids, const LV2_Atom* atom);
// A transport position as hosts send it: only its speed, 1 rolling or 0 stopped.
std::vector<uint8_t> positionAtom(UridMap& urids, float speed);

class LilvHost
{
public:
    // Loads every bundle found in LV2_PATH=dir, a folder that holds a link to the bundle only.
    explicit LilvHost(const std::string& bundleDir);
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    const LilvPlugin* plugin(const char* uri) const;
    LilvWorld* world() const { return lilvWorld; }
    UridMap& urids() { return map; }

private:
    std::string linkDir;
    LilvWorld* lilvWorld = nullptr;
    UridMap map;
};

// One instance with all ports connected: control ports to values the test sets and reads,
// atom ports to buffers of this object.
class Lv2Instance
{
public:
    static constexpr uint32_t kAtomBytes = 32768;

    // Null when the plug-in cannot be instantiated.
    static std::unique_ptr<Lv2Instance> make(LilvHost& host, const char* uri, double rate,
                                             const LV2_Feature* const* extraFeatures = nullptr);
    ~Lv2Instance();

    // A control port's value by symbol; setting one takes effect in the next run.
    void set(const std::string& symbol, float value);
    float get(const std::string& symbol) const;
    float* controlOf(const std::string& symbol);

    // Runs a block: the messages (in frame order) and the atom objects queued since the last
    // block go in; the MIDI out is appended to out.
    void run(uint32_t frames, const std::vector<MidiAt>& in, std::vector<MidiAt>* out);
    // An atom object for the next block's input, at frame 0; body is the atom's whole body.
    void queueAtom(const LV2_Atom* atom);
    // The atoms the last run wrote to the notify port.
    const std::vector<std::vector<uint8_t>>& notified() const { return notifyAtoms; }

    // Prepares the input and output sequences of a block without running it; the real-time
    // test runs the instance itself between these two calls.
    void beginBlock(uint32_t frames, const std::vector<MidiAt>& in);
    void runOnly(uint32_t frames) { lilv_instance_run(instance, frames); }
    void endBlock(std::vector<MidiAt>* out);

    // The session state as a host stores it (port values and the plug-in's state), as text,
    // and a state given to this instance.
    std::string saveState();
    bool restoreState(const std::string& text);

    LilvInstance* raw() const { return instance; }
    UridMap& urids() { return host.urids(); }

private:
    Lv2Instance(LilvHost& host, const LilvPlugin* plugin);
    struct Port;
    Port* port(const std::string& symbol);
    const Port* port(const std::string& symbol) const;
    static const void* portValue(const char* symbol, void* self, uint32_t* size, uint32_t* type);
    static void setPortValue(const char* symbol, void* self, const void* value, uint32_t size,
                             uint32_t type);

    struct Port
    {
        std::string symbol;
        bool control = false;
        bool input = false;
        bool atom = false;
        float value = 0;
        std::vector<uint64_t> buffer; // an atom port's, 8-byte aligned
    };
    LilvHost& host;
    const LilvPlugin* plugin;
    LilvInstance* instance = nullptr;
    std::vector<Port> ports;
    std::vector<uint8_t> pendingAtoms; // whole atoms, each padded to 8 bytes
    std::vector<std::vector<uint8_t>> notifyAtoms;
    LV2_URID midiEvent, atomSequence, atomChunk, atomFloat;
};

} // namespace vxm::barvox::lv2test
