// Writes the seed corpora of the fuzz targets, one folder per target below the given folder.
// Each seed is a small well-formed input (or a near miss) that reaches a target's main paths.
#include "framework/core/MidiIds.h"
#include "framework/core/ProcessorState.h"
#include "host/HostKit.h"
#include "product/BarvoxParams.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Seed = std::vector<uint8_t>;

namespace
{

void put(const fs::path& dir, const std::string& name, const Seed& bytes)
{
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void le32(Seed& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void be(Seed& s, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        s.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Seed cat(Seed a, const Seed& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A processor state through the real writer.
Seed state(const std::vector<mfk::StateEntry>& entries, uint32_t version = mfk::kStateVersion)
{
    Steinberg::IPtr<mfk::host::FailingStream> stream =
        Steinberg::owned(new mfk::host::FailingStream(INT64_MAX));
    mfk::writeState(stream, version, entries.data(), entries.size());
    return Seed(stream->content.begin(), stream->content.end());
}

std::vector<mfk::StateEntry> productDefaults(double value)
{
    std::vector<mfk::StateEntry> entries;
    for (const auto& def : vxm::barvox::kParams)
        if (def.access != mfk::ParamAccess::Output)
            entries.push_back({def.id, value});
    return entries;
}

Seed uiState(double scale)
{
    Seed s{'K', 'F', 'U', 'I'};
    le32(s, 1);
    uint64_t bits;
    std::memcpy(&bits, &scale, 8);
    le32(s, static_cast<uint32_t>(bits));
    le32(s, static_cast<uint32_t>(bits >> 32));
    return s;
}

Seed ccRow(uint32_t id, uint8_t channel, uint16_t controller)
{
    Seed s;
    le32(s, id);
    s.push_back(channel);
    s.push_back(0);
    s.push_back(static_cast<uint8_t>(controller));
    s.push_back(static_cast<uint8_t>(controller >> 8));
    return s;
}

Seed track(const Seed& events)
{
    Seed s{'M', 'T', 'r', 'k'};
    be(s, static_cast<uint32_t>(events.size()), 4);
    return cat(s, events);
}

Seed midiFile(int format, const std::vector<Seed>& tracks, int ppq = 480)
{
    Seed s{'M', 'T', 'h', 'd'};
    be(s, 6, 4);
    be(s, static_cast<uint32_t>(format), 2);
    be(s, static_cast<uint32_t>(tracks.size()), 2);
    be(s, static_cast<uint32_t>(ppq), 2);
    for (const Seed& t : tracks)
        s = cat(s, track(t));
    return s;
}

Seed text(const std::string& t)
{
    return Seed(t.begin(), t.end());
}

// A value-text input: the parameter's place in the table, a value to show, and UTF-16 text.
Seed valueText(uint8_t row, double shown, const std::u16string& typed)
{
    Seed s{row};
    uint64_t bits;
    std::memcpy(&bits, &shown, 8);
    le32(s, static_cast<uint32_t>(bits));
    le32(s, static_cast<uint32_t>(bits >> 32));
    for (char16_t unit : typed)
    {
        s.push_back(static_cast<uint8_t>(unit));
        s.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return s;
}

// Items of a block of the process-cycle target's modelled inputs: a kind, an offset and the
// kind's bytes.
Seed item(uint8_t kind, uint16_t offset, std::initializer_list<uint8_t> rest)
{
    Seed s{kind, static_cast<uint8_t>(offset), static_cast<uint8_t>(offset >> 8)};
    s.insert(s.end(), rest);
    return s;
}

Seed wheel(uint16_t offset, uint8_t value)
{
    return item(0, offset, {value});
}

Seed drawbar(char manual, uint8_t index, uint8_t position, uint16_t offset)
{
    return item(manual == 'B' ? 7 : 6, offset, {index, position});
}

Seed firstCc(uint8_t cc, uint16_t offset)
{
    return item(12, offset, {cc});
}

Seed rangeStart(uint8_t range, uint8_t start, uint16_t offset)
{
    return item(13, offset, {range, static_cast<uint8_t>(start - 1)});
}

Seed note(uint8_t channel, uint8_t pitch, uint16_t offset)
{
    return item(14, offset, {channel, pitch, 200, 0});
}

Seed otherController(uint8_t channel, uint8_t number, uint8_t value, uint16_t offset)
{
    return item(15, offset, {channel, number, value});
}

// Those inputs op by op: the second byte's top bits choose them, blocks hold up to 256 samples.
class ModelledCycle
{
public:
    // Op 2..7: a block of size samples.
    ModelledCycle& block(uint16_t size, const std::vector<Seed>& items)
    {
        bytes.insert(bytes.end(),
                     {2, static_cast<uint8_t>(size - 1), 0, static_cast<uint8_t>(items.size())});
        for (const Seed& one : items)
            bytes = cat(bytes, one);
        return *this;
    }
    // Op 1: an edit by message of what a change item changes.
    ModelledCycle& edit(const Seed& change)
    {
        bytes.insert(bytes.end(), {1, static_cast<uint8_t>(change[0] - 6)});
        bytes.insert(bytes.end(), change.begin() + 3, change.end());
        return *this;
    }
    // Op 0: off and on again, keeping the set-up.
    ModelledCycle& reactivate()
    {
        bytes.insert(bytes.end(), {0, 0});
        return *this;
    }

    Seed bytes{0xFF, 0xC0};
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make-fuzz-seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    const Seed plain = {0, 0, 0}; // stream prefix: no failure
    const Seed cutAt20 = {1, 20, 0};
    const Seed shortAt30 = {2, 30, 0};

    // Processor state: prefix (mode, limit) then the stream.
    const fs::path ps = root / "processor_state";
    put(ps, "defaults", cat(plain, state(productDefaults(0.5))));
    put(ps, "few", cat(plain, state({{100, 0.0}, {120, 1.0}, {999, 0.5}, {121, 2.0}})));
    put(ps, "failing", cat(cutAt20, state(productDefaults(0.25))));
    put(ps, "short", cat(shortAt30, state(productDefaults(0.75))));
    put(ps, "wrong-code", cat(plain, text("MFKX\1\0\0\0\0\0\0\0")));
    put(ps, "long", cat(plain, state(std::vector<mfk::StateEntry>(200, {100, 0.125}))));
    put(ps, "settings",
        cat(plain,
            state({{100, 0.0}, {140, 11.0 / 127}, {141, 2.0 / 15}, {142, 1.0}, {144, 1.5}})));

    // Controller: first byte below 0x80 is the component state, from 0x80 the editor state.
    const fs::path cs = root / "controller_state";
    put(cs, "component", cat(plain, state(productDefaults(1.0))));
    put(cs, "component-failing", cat(cutAt20, state(productDefaults(0.0))));
    put(cs, "ui-1.5", cat({0x80, 0, 0}, uiState(1.5)));
    put(cs, "ui-2", cat({0x80, 0, 0}, uiState(2.0)));
    put(cs, "ui-short", cat({0x82, 10, 0}, uiState(2.0)));
    put(cs, "ui-foreign", cat({0x80, 0, 0}, text("KFUX0123456789ab")));

    // CC map: variant byte, then the rows.
    const fs::path cm = root / "ccmap_notify";
    put(cs, "component-settings",
        cat(plain, state({{103, 0.5}, {140, 0.5}, {143, 1.0}, {144, 1.0}})));

    put(cm, "catch-rows",
        cat(cat(cat({0}, ccRow(mfk::catchParamId(0, 0), 0, 22)),
                ccRow(mfk::catchParamId(0, 1), 1, 7)),
            ccRow(mfk::catchParamId(1, 0), 0, 1)));
    put(cm, "bend-pressure",
        cat(cat({0}, ccRow(0x10020, 3, mfk::kThruPitchBend)), ccRow(0x10021, 15, 128)));
    put(cm, "invalid-dup",
        cat(cat(cat({0}, ccRow(5, 16, 7)), ccRow(6, 0, 130)),
            cat(ccRow(7, 2, 9), ccRow(7, 3, 10))));
    put(cm, "thru-and-param",
        cat(cat({0}, ccRow(mfk::thruParamId(7, 2), 4, 11)), ccRow(100, 5, 12)));
    put(cm, "other-id", cat({1}, ccRow(8, 0, 9)));
    put(cm, "empty", {0});

    // Process cycles: a script of operations (see the target).
    const fs::path pc = root / "process_cycle";
    put(pc, "blocks", {0x00, 0x02, 4,   1, 0, 10, 0, 0x40, 0, 5,    0x20, 60, 40,
                       3,    100,  200, 0, 1, 2,  1, 3,    0, 0x10, 100,  0,  0});
    put(pc, "wheel",
        {0x00, 0x01, 5, 4, 0, 3, 0x01, 1, 0x20, 0, 0, 0x20, 0, 1, 1, 50, 3, 200, 0, 0, 0, 0, 0});
    put(pc, "setup-state",
        cat({0x40, 0x00, 0, 0x00, 0x01, 200, 0x10, 0x00, 2, 24}, state({{100, 0.0}, {110, 1.0}})));
    put(pc, "ccmap", cat({0x40, 0x00, 3, 16}, cat(ccRow(0x10000, 0, 22), ccRow(0x10001, 1, 1))));
    // Op 8 edits a setting (id byte, then 140 + n % 6, value byte), op 9 is a learn message.
    put(pc, "settings", {0x00, 0x02, 8,    0, 0, 200,  8, 0, 2, 100, 9, 1, 4, 1, 0,
                         0x10, 4,    0x20, 0, 0, 0x20, 0, 1, 1, 50,  0, 0, 0, 0});
    put(pc, "zero-and-over", {0x80, 0x00, 4, 0, 0, 0, 0, 0, 4, 2, 0xFF, 0x1F, 0, 0, 0, 0});
    put(pc, "model-registrations",
        ModelledCycle{}
            .block(256, {drawbar('A', 3, 5, 5), drawbar('B', 3, 2, 5), wheel(10, 64),
                         drawbar('B', 0, 0, 20), wheel(30, 127), note(0, 60, 31),
                         drawbar('A', 3, 8, 40), wheel(50, 32)})
            .block(129, {drawbar('B', 8, 1, 0), otherController(2, 1, 100, 1), wheel(2, 90)})
            .block(64, {wheel(0, 0), wheel(63, 127)})
            // A column rebuilt in the block changes again while another is rebuilt.
            .block(32, {drawbar('A', 3, 0, 0), wheel(1, 64), drawbar('A', 3, 8, 2),
                        drawbar('B', 5, 0, 2), wheel(3, 64)})
            .bytes);
    put(pc, "model-settings",
        ModelledCycle{}
            .edit(firstCc(0, 0))
            .block(256, {wheel(0, 0), rangeStart(1, 5, 120), wheel(200, 127)})
            .edit(firstCc(122, 0))
            .block(16, {wheel(1, 0)})
            .reactivate()
            .block(64, {wheel(32, 64), firstCc(1, 40), wheel(50, 100)})
            .bytes);

    // MIDI files.
    const fs::path mr = root / "midi_reader";
    const Seed tempo = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const Seed meter = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08};
    const Seed end = {0x00, 0xFF, 0x2F, 0x00};
    const Seed notes = {0x00, 0x90, 60,   100,  0x60, 0xB0, 1,    64, 0x00, 40,   0x83, 0x60, 0x80,
                        60,   0,    0x00, 0xC0, 5,    0x00, 0xE0, 0,  64,   0x00, 0xD0, 30};
    put(mr, "format0", midiFile(0, {cat(cat(cat(tempo, meter), notes), end)}));
    put(mr, "format1", midiFile(1, {cat(cat(tempo, meter), end), cat(notes, end)}, 96));
    put(mr, "sysex-meta",
        midiFile(0, {cat(cat({0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7, 0x00, 0xF7, 0x01, 0xF7, 0x00,
                              0xFF, 0x01, 0x02, 'h', 'i'},
                             notes),
                         end)}));
    put(mr, "no-end-of-track", midiFile(0, {notes}));
    Seed cut = midiFile(0, {cat(notes, end)});
    cut.resize(cut.size() - 5);
    put(mr, "cut", cut);

    // Command lines: one argument per line.
    const fs::path ro = root / "render_options";
    put(ro, "dump", text("in.mid\n--dump\n"));
    put(ro, "full",
        text("song.mid\n-o\nout.mid\n--a\n888000000\n--b=008800000\n--first-cc\n22\n"
             "--rate=44100\n--block\n256\n--state\ns.bin\n--save-state=t.bin\n"));
    put(ro, "preset", text("--preset\nBlue 3\nx.mid\n-oy.mid\n--bundle\n/b.vst3\n"));
    put(ro, "starts", text("x.mid\n--dump\n--range-starts=1,16,32,48,64,80,96,112\n"));
    put(ro, "errors", text("x.mid\n--dump\n--first-cc\n128\n"));
    put(ro, "settings",
        text("x.mid\n--dump\n--morph-cc\n11\n--morph-channel=3\n--morph-mode\nswitch\n"
             "--send-edits\n--drawbar-values=inverted\n"));
    put(ro, "organ", text("--drawbar-values\nnormal\n--preset=setBfree\nx.mid\n-ox.out\n"));
    put(ro, "morph-channel-0", text("x.mid\n--dump\n--morph-channel\n0\n"));
    put(ro, "morph-cc-128", text("x.mid\n--dump\n--morph-cc=128\n"));
    put(ro, "help", text("-h\n"));

    // Registration libraries: nine positions, a name, a zero byte, then the file.
    const fs::path rl = root / "registration_library";
    const auto library = [](const char* name, const std::string& file)
    {
        Seed s = {8, 8, 8, 0, 0, 0, 0, 0, 0};
        for (const char* c = name; *c; ++c)
            s.push_back(static_cast<uint8_t>(*c));
        s.push_back(0);
        s.insert(s.end(), file.begin(), file.end());
        return s;
    };
    put(rl, "new", library("My jazz", "00 8320 000 Flute\n"));
    put(rl, "replace", library(" Flute ", "# notes\n00 8320 000 Flute\n\n"));
    put(rl, "damaged", library("x", "88 8000 009 Nine\n888000000 Ungrouped\n88 8000 000\nwords\n"));
    put(rl, "crlf-bom",
        library("K\xC3\xA4se", "\xEF\xBB\xBF"
                               "88 8000 000 A\r\n00 8000 000 B"));
    put(rl, "bad-name", library("bad \xC3", "88 8000 000 Bad \xC3\x28 byte\n"));

    // Value texts: table row (36 a thru parameter, 37 an unknown id), shown value, typed text.
    const fs::path vt = root / "value_text";
    put(vt, "drawbar", valueText(0, 1.0, u"8"));
    put(vt, "first-cc", valueText(18, 22.0 / 127, u" 22 "));
    put(vt, "cc-name", valueText(18, 7.0 / 127, u"7 Volume (MSB)"));
    put(vt, "range-start", valueText(20, 0.5, u"200"));
    put(vt, "in-nothing", valueText(27, 0.0, u"\u2013"));
    put(vt, "garbage", valueText(27, 1e300, u"2x"));
    put(vt, "surrogate", valueText(5, -0.5, u"\U0001F600 \xD800"));
    put(vt, "thru", valueText(36, 0.25, u"0.5"));
    put(vt, "unknown", valueText(37, 0.5, u"1"));
    return 0;
}
