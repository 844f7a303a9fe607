// Parsing and checking the command line.
#include "Options.h"

#include "product/BarvoxSettings.h"
#include "product/CcPresets.h"
#include "product/OrganPresets.h"

#include <string_view>

namespace vxm::barvox::render
{

namespace
{

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr int kMaxBlock = 65536;

// The words of the two choices on the command line, by plain value.
constexpr std::array<const char*, 2> kMorphModeWords = {"crossfade", "switch"};
constexpr std::array<const char*, 2> kDrawbarValuesWords = {"normal", "inverted"};
static_assert(kMorphCrossfade == 0 && kMorphSwitch == 1);
static_assert(kDrawbarValuesNormal == 0 && kDrawbarValuesInverted == 1);

constexpr const mfk::SettingDef& kMorphCcRow = *findSettingRow(kSettingMorphCc);
constexpr const mfk::SettingDef& kMorphChannelRow = *findSettingRow(kSettingMorphChannel);

// What an organ preset sets besides the range starts; --first-cc and --drawbar-values win.
struct OrganSettings
{
    std::optional<int> firstCc;
    std::optional<int> drawbarValues;
};

// A plain decimal number (digits only) within lo..hi.
bool parseInt(std::string_view text, long lo, long hi, int& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    long v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool parseChoice(std::string_view text, const std::array<const char*, 2>& words, int& out)
{
    for (size_t v = 0; v < words.size(); ++v)
        if (text == words[v])
        {
            out = static_cast<int>(v);
            return true;
        }
    return false;
}

bool parseRegistration(std::string_view text, std::array<int, kDrawbars>& out)
{
    if (text.size() != kDrawbars)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] < '0' || text[i] > '8')
            return false;
        out[i] = text[i] - '0';
    }
    return true;
}

bool parseRangeStarts(std::string_view text, std::array<int, kRangeStarts>& out)
{
    size_t n = 0;
    while (true)
    {
        const size_t comma = text.find(',');
        if (n == out.size() || !parseInt(text.substr(0, comma), 1, 127, out[n]))
            return false;
        ++n;
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return n == out.size();
}

template <class Presets> std::string nameList(const Presets& presets, std::string list = {})
{
    for (const auto& p : presets)
        list += std::string(list.empty() ? "" : ", ") + "\"" + p.name + "\"";
    return list;
}

std::string presetList()
{
    return nameList(kOrganPresets, nameList(kCcPresets));
}

std::string range(const mfk::SettingDef& row)
{
    return std::to_string(row.minValue) + ".." + std::to_string(row.maxValue);
}

// An option that takes a value, by its long and short name.
struct ValueOption
{
    const char* longName;
    const char* shortName; // or null
};

constexpr ValueOption kValueOptions[] = {
    {"--output", "-o"},
    {"--bundle", nullptr},
    {"--a", nullptr},
    {"--b", nullptr},
    {"--first-cc", nullptr},
    {"--preset", nullptr},
    {"--range-starts", nullptr},
    {"--rate", nullptr},
    {"--block", nullptr},
    {"--state", nullptr},
    {"--save-state", nullptr},
    {"--morph-cc", nullptr},
    {"--morph-channel", nullptr},
    {"--morph-mode", nullptr},
    {"--drawbar-values", nullptr},
};

constexpr const char* kSendEdits = "--send-edits";

bool applyValue(std::string_view name, const std::string& value, Options& o, OrganSettings& organ,
                std::string& error)
{
    auto fail = [&](const std::string& what)
    {
        error = std::string(name) + " '" + value + "': " + what;
        return false;
    };
    if (name == "--output")
        o.output = value;
    else if (name == "--bundle")
        o.bundle = value;
    else if (name == "--state")
        o.statePath = value;
    else if (name == "--save-state")
        o.saveStatePath = value;
    else if (name == "--a" || name == "--b")
    {
        std::array<int, kDrawbars> r{};
        if (!parseRegistration(value, r))
            return fail("a registration is nine drawbar positions 0..8, 16' first, as in "
                        "888000000");
        (name == "--a" ? o.manualA : o.manualB) = r;
    }
    else if (name == "--first-cc")
    {
        int cc = 0;
        if (!parseInt(value, 0, 127, cc))
            return fail("the first drawbar controller is a number 0..127");
        o.firstCc = cc;
    }
    else if (name == "--preset")
    {
        auto take = [&](const char* presetName, const std::array<int32_t, kRangeStarts>& starts)
        {
            o.rangeStarts.emplace();
            std::copy(starts.begin(), starts.end(), o.rangeStarts->begin());
            o.presetName = presetName;
        };
        // The last preset named sets all it holds: a CC preset after an organ preset leaves the
        // first CC and the drawbar values as they would be without either.
        for (const CcPreset& p : kCcPresets)
            if (value == p.name)
            {
                take(p.name, p.starts);
                organ = {};
                return true;
            }
        for (const OrganPreset& p : kOrganPresets)
            if (value == p.name)
            {
                take(p.name, p.starts);
                organ = {p.firstCc, p.drawbarValues};
                return true;
            }
        return fail("unknown preset; the presets are " + presetList());
    }
    else if (name == "--range-starts")
    {
        std::array<int, kRangeStarts> s{};
        if (!parseRangeStarts(value, s))
            return fail("give eight range starts 1..127 separated by commas, as in "
                        "1,16,32,48,64,80,96,112");
        o.rangeStarts = s;
        o.presetName.clear();
        organ = {};
    }
    else if (name == "--morph-cc")
    {
        int cc = 0;
        if (!parseInt(value, kMorphCcRow.minValue, kMorphCcRow.maxValue, cc))
            return fail("the morph controller is a number " + range(kMorphCcRow));
        o.morphCc = cc;
    }
    else if (name == "--morph-channel")
    {
        int channel = 0;
        if (!parseInt(value, kMorphChannelRow.minValue, kMorphChannelRow.maxValue, channel))
            return fail("the morph controller's MIDI channel is a number " +
                        range(kMorphChannelRow));
        o.morphChannel = channel;
    }
    else if (name == "--morph-mode")
    {
        int mode = 0;
        if (!parseChoice(value, kMorphModeWords, mode))
            return fail("the morph mode is crossfade or switch");
        o.morphMode = mode;
    }
    else if (name == "--drawbar-values")
    {
        int values = 0;
        if (!parseChoice(value, kDrawbarValuesWords, values))
            return fail("the drawbar values are normal (0 = in) or inverted (127 = in)");
        o.drawbarValues = values;
    }
    else if (name == "--rate")
    {
        if (!parseInt(value, kMinRate, kMaxRate, o.sampleRate))
            return fail("the sample rate is a whole number of hertz from " +
                        std::to_string(kMinRate) + " to " + std::to_string(kMaxRate));
    }
    else if (name == "--block")
    {
        if (!parseInt(value, 1, kMaxBlock, o.blockSize))
            return fail("the block size is a number of samples from 1 to " +
                        std::to_string(kMaxBlock));
    }
    return true;
}

} // namespace

bool parseOptions(int argc, const char* const* argv, const std::string& bundleDefault, Options& o,
                  std::string& error)
{
    o = Options{};
    o.bundle = bundleDefault;
    bool presetGiven = false, startsGiven = false;
    OrganSettings organ;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
        {
            o.help = true;
            return true;
        }
        if (arg == "--dump")
        {
            o.dump = true;
            continue;
        }
        if (arg == kSendEdits)
        {
            o.sendEdits = true;
            continue;
        }
        if (arg.rfind(std::string(kSendEdits) + "=", 0) == 0)
        {
            error = std::string(kSendEdits) + " takes no value; without it the edits wait for the "
                                              "next morph message (see --help)";
            return false;
        }
        if (arg.size() > 1 && arg[0] == '-')
        {
            // "--name value", "--name=value", "-o value" or "-oFILE".
            const ValueOption* match = nullptr;
            std::string value;
            bool inlineValue = false;
            for (const ValueOption& v : kValueOptions)
            {
                const std::string longName = v.longName;
                if (arg == longName || (v.shortName && arg == v.shortName))
                    match = &v;
                else if (arg.rfind(longName + "=", 0) == 0)
                {
                    match = &v;
                    value = arg.substr(longName.size() + 1);
                    inlineValue = true;
                }
                else if (v.shortName && arg.size() > 2 && arg.rfind(v.shortName, 0) == 0)
                {
                    match = &v;
                    value = arg.substr(2);
                    inlineValue = true;
                }
                if (match)
                    break;
            }
            if (!match)
            {
                error = "unknown option '" + arg + "' (see --help)";
                return false;
            }
            if (!inlineValue)
            {
                if (i + 1 >= argc)
                {
                    error = std::string(match->longName) + " needs a value (see --help)";
                    return false;
                }
                value = argv[++i];
            }
            const std::string_view name = match->longName;
            presetGiven |= name == "--preset";
            startsGiven |= name == "--range-starts";
            if (!applyValue(name, value, o, organ, error))
                return false;
            continue;
        }
        if (!o.input.empty())
        {
            error = "more than one input file given ('" + o.input + "' and '" + arg + "')";
            return false;
        }
        o.input = arg;
    }
    if (o.input.empty())
    {
        error = "no input MIDI file given (see --help)";
        return false;
    }
    if (presetGiven && startsGiven)
    {
        error = "give either --preset or --range-starts, not both";
        return false;
    }
    // Given on their own, anywhere on the line, they win over an organ preset.
    if (!o.firstCc)
        o.firstCc = organ.firstCc;
    if (!o.drawbarValues)
        o.drawbarValues = organ.drawbarValues;
    if (o.dump && !o.output.empty())
    {
        error = "--dump prints the output instead of writing it; give either --dump or -o";
        return false;
    }
    if (!o.dump && o.output.empty())
    {
        error = "no output given: name a file with -o FILE, or print the events with --dump";
        return false;
    }
    return true;
}

std::string usageText(const std::string& bundleDefault)
{
    return "usage: barvox-render [options] INPUT.mid (-o OUTPUT.mid | --dump)\n"
           "\n"
           "Runs a Standard MIDI File (format 0 or 1) through the vxm Barvox plug-in the way a\n"
           "host does and writes the plug-in's MIDI output as a format-0 file with the same\n"
           "timing resolution.\n"
           "\n"
           "  -o, --output FILE      write the output here (through a temporary file)\n"
           "      --dump             print the output events as text instead\n"
           "      --bundle PATH      the VST 3 bundle (default: " +
           bundleDefault +
           ",\n"
           "                         or when that is gone ~/.vst3/vxm_barvox.vst3)\n"
           "      --a DIGITS         manual A registration, nine positions 0..8, 16' first\n"
           "      --b DIGITS         manual B registration, e.g. 888888888\n"
           "      --first-cc N       \"First drawbar CC\", 0..127\n"
           "      --preset NAME      range starts of a CC preset: " +
           nameList(kCcPresets) +
           ";\n"
           "                         or first CC, drawbar values and range starts of an organ: " +
           nameList(kOrganPresets) +
           "\n"
           "      --range-starts S1,...,S8   the eight range starts, 1..127 each\n"
           "      --morph-cc N       the controller that morphs, " +
           range(kMorphCcRow) +
           " (default 1, the wheel)\n"
           "      --morph-channel N  its MIDI channel, " +
           range(kMorphChannelRow) +
           " (default 1)\n"
           "      --morph-mode MODE  crossfade (default), or switch: manual A below 64, B from 64\n"
           "      --send-edits       \"Send edits at once\": the registration goes out at the\n"
           "                         start, not with the first morph message\n"
           "      --drawbar-values V normal (0 = in, default), or inverted (127 = in) for organs\n"
           "                         that read 0 as fully out\n"
           "      --rate HZ          sample rate (default 48000)\n"
           "      --block N          block size in samples (default 512)\n"
           "      --state FILE       load a processor state saved by a host first\n"
           "      --save-state FILE  save the processor state after the render\n"
           "  -h, --help             show this text\n"
           "      --version          print the version and stop\n"
           "\n"
           "Settings given as options apply after --state. A summary goes to standard error.\n";
}

} // namespace vxm::barvox::render
