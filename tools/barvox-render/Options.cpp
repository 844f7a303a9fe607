// Parsing and checking the command line.
#include "Options.h"

#include "System.h"
#include "product/BarvoxSettings.h"
#include "product/CcPresets.h"
#include "product/OrganPresets.h"

#include <string_view>
#include <vector>

namespace vxm::barvox::render
{

namespace
{

constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr int kMaxBlock = 65536;

// What an organ preset sets besides the range starts; --first-cc and --drawbar-values win.
struct OrganSettings
{
    std::optional<int> firstCc;
    std::optional<int> drawbarValues;
};

// A plain decimal number (digits only, a minus sign first where lo is negative) within lo..hi.
bool parseInt(std::string_view text, long lo, long hi, int& out)
{
    const bool negative = lo < 0 && !text.empty() && text[0] == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty() || text.size() > 9)
        return false;
    long v = 0;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    if (negative)
        v = -v;
    if (v < lo || v > hi)
        return false;
    out = static_cast<int>(v);
    return true;
}

// The plain value a choice's word names.
bool parseChoice(std::string_view text, const mfk::SettingDef& row, int& out)
{
    for (int32_t v = row.minValue; v <= row.maxValue; ++v)
        if (text == mfk::settingChoice(row, v)->word)
        {
            out = v;
            return true;
        }
    return false;
}

// "a or b", "a, b or c": the words of a choice.
std::string choiceWords(const mfk::SettingDef& row, const char* between = ", ",
                        const char* last = " or ")
{
    std::string words;
    for (int32_t v = row.minValue; v <= row.maxValue; ++v)
    {
        if (v > row.minValue)
            words += v == row.maxValue ? last : between;
        words += mfk::settingChoice(row, v)->word;
    }
    return words;
}

// A choice whose words are off and on may stand alone for on, as a flag does.
bool isFlag(const mfk::SettingDef& row)
{
    return row.kind == mfk::SettingKind::Choice && row.maxValue - row.minValue == 1 &&
           std::string_view(mfk::settingChoice(row, row.minValue)->word) == "off" &&
           std::string_view(mfk::settingChoice(row, row.maxValue)->word) == "on";
}

// The row whose option a long option name is ("--morph-cc"), or null.
const mfk::SettingDef* settingOption(std::string_view name)
{
    for (const mfk::SettingDef& row : kSettings)
        if (row.option && name.size() > 2 && name.substr(0, 2) == "--" &&
            name.substr(2) == row.option)
            return &row;
    return nullptr;
}

size_t settingIndex(const mfk::SettingDef& row)
{
    return static_cast<size_t>(&row - kSettings.data());
}

// Rows in a row that share one option take one list of values, separated by commas.
size_t listLength(const mfk::SettingDef& first)
{
    size_t n = 1;
    for (size_t k = settingIndex(first) + 1; k < kSettings.size() && kSettings[k].option &&
                                             std::string_view(kSettings[k].option) == first.option;
         ++k)
        ++n;
    return n;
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

std::string quoted(const char* title)
{
    return std::string("\"") + title + "\"";
}

// A setting's value from its option's text; false with what is wrong.
bool parseSetting(const mfk::SettingDef& row, const std::string& value, int& plain,
                  std::string& what)
{
    if (row.kind == mfk::SettingKind::Choice)
    {
        if (parseChoice(value, row, plain))
            return true;
        what = quoted(row.title) + " is " + choiceWords(row);
        return false;
    }
    if (!parseInt(value, row.minValue, row.maxValue, plain))
    {
        what = quoted(row.title) + " is a number " + range(row);
        return false;
    }
    if (!mfk::isSettingValueUsable(row, plain))
    {
        what = quoted(row.title) + " cannot be " + value +
               ": controllers 120..127 are channel mode messages (All Sound Off, Reset All "
               "Controllers, Local Control, All Notes Off, Omni, Mono, Poly), never morphed or "
               "sent as drawbars";
        return false;
    }
    return true;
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
};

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

// Usage lines: the option and its value at the left, the text wrapped in a column of its own.
constexpr size_t kUsageColumn = 25;
constexpr size_t kUsageWidth = 96;

std::string usageLines(const std::string& option, const std::string& text)
{
    std::string out = "      " + option;
    size_t column = out.size();
    if (column + 1 > kUsageColumn)
    {
        out += "\n";
        column = 0;
    }
    size_t start = 0;
    while (start < text.size())
    {
        out += std::string(kUsageColumn - column, ' ');
        size_t end = text.size();
        if (end - start > kUsageWidth - kUsageColumn)
        {
            end = text.rfind(' ', start + kUsageWidth - kUsageColumn);
            if (end == std::string::npos || end <= start)
                end = text.find(' ', start + kUsageWidth - kUsageColumn);
            if (end == std::string::npos)
                end = text.size();
        }
        out += text.substr(start, end - start) + "\n";
        column = 0;
        start = end + 1;
    }
    return out;
}

// One entry per setting of the table: its option, values, default and what it does.
std::string settingsUsage()
{
    std::string out;
    for (size_t k = 0; k < kSettings.size(); ++k)
    {
        const mfk::SettingDef& row = kSettings[k];
        if (!row.option || (k > 0 && kSettings[k - 1].option &&
                            std::string_view(kSettings[k - 1].option) == row.option))
            continue;
        const size_t length = listLength(row);
        std::string option = std::string("--") + row.option + " ";
        std::string text = quoted(row.title);
        if (length > 1)
        {
            out += usageLines(option + "N,...,N",
                              text + " to " + quoted(kSettings[k + length - 1].title) + ", " +
                                  range(row) + " each, default " +
                                  std::to_string(row.defaultValue) + ": " + row.help);
            continue;
        }
        if (row.kind == mfk::SettingKind::Choice)
        {
            const std::string words = choiceWords(row, "|", "|");
            option += isFlag(row) ? "[" + words + "]" : words;
            text += ", default " + std::string(mfk::settingChoice(row, row.defaultValue)->word);
        }
        else
        {
            option += "N";
            text += " " + range(row) + ", default " + std::to_string(row.defaultValue);
        }
        out += usageLines(option, text + ": " + row.help);
    }
    return out;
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
        if (const size_t eq = arg.find('=');
            const mfk::SettingDef* row = settingOption(arg.substr(0, eq)))
        {
            // "--name value" or "--name=value"; an off/on choice may stand alone for on.
            std::string value;
            int plain = 0;
            if (eq != std::string::npos)
                value = arg.substr(eq + 1);
            else if (i + 1 < argc && (!isFlag(*row) || parseChoice(argv[i + 1], *row, plain)))
                value = argv[++i];
            else if (isFlag(*row))
                value = mfk::settingChoice(*row, row->maxValue)->word;
            else
            {
                error = arg + " needs a value (see --help)";
                return false;
            }
            const size_t length = listLength(*row);
            std::vector<int> plains;
            std::string what;
            for (std::string_view rest = value; plains.size() < length;)
            {
                const size_t comma = rest.find(',');
                const mfk::SettingDef& r = kSettings[settingIndex(*row) + plains.size()];
                if (!parseSetting(r, std::string(rest.substr(0, comma)), plain, what))
                    break;
                plains.push_back(plain);
                if (comma == std::string_view::npos)
                {
                    rest = {};
                    break;
                }
                rest.remove_prefix(comma + 1);
                if (plains.size() == length)
                    what = "more than " + std::to_string(length) + " values";
            }
            if (plains.size() != length || !what.empty())
            {
                if (what.empty())
                    what = "give " + std::to_string(length) + " values separated by commas";
                error = arg.substr(0, eq) + " '" + value + "': " + what;
                return false;
            }
            for (size_t k = 0; k < length; ++k)
                o.settings[settingIndex(*row) + k] = plains[k];
            continue;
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
    if (auto& values = o.settings[settingIndex(*findSettingRow(kSettingDrawbarValues))]; !values)
        values = organ.drawbarValues;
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
           (bundleDefault.empty()
                ? std::string()
                : bundleDefault + ",\n                         or when that is gone ") +
           sys::kInstalledBundleHelp +
           ")\n"
           "      --a DIGITS         manual A registration, nine positions 0..8, 16' first\n"
           "      --b DIGITS         manual B registration, e.g. 888888888\n"
           "      --first-cc N       \"First drawbar CC\", 0..127\n"
           "      --preset NAME      range starts of a CC preset: " +
           nameList(kCcPresets) +
           ";\n"
           "                         or first CC, drawbar values and range starts of an organ: " +
           nameList(kOrganPresets) +
           "\n"
           "      --range-starts S1,...,S8   the eight range starts, 1..127 each\n" +
           settingsUsage() +
           "      --rate HZ          sample rate (default 48000)\n"
           "      --block N          block size in samples (default 512)\n"
           "      --state FILE       load a processor state saved by a host first\n"
           "      --save-state FILE  save the processor state after the render\n"
           "  -h, --help             show this text\n"
           "      --version          print the version and stop\n"
           "\n"
           "Settings given as options apply after --state. A summary goes to standard error.\n"
           "\n" +
           sys::kOutputFilesHelp;
}

} // namespace vxm::barvox::render
