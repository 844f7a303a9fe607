// The render tool's option parser with any command line: one argument per line of the input.
#include "FuzzSupport.h"
#include "Options.h"

#include <string>
#include <vector>

using namespace vxm::barvox::render;

namespace
{

std::vector<std::string> split(const uint8_t* data, size_t size)
{
    std::vector<std::string> args{"barvox-render"};
    std::string arg;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
        {
            args.push_back(arg);
            arg.clear();
        }
        else if (data[i] != 0) // argv strings end at a NUL
            arg.push_back(static_cast<char>(data[i]));
    }
    if (!arg.empty())
        args.push_back(arg);
    return args;
}

bool parse(const std::vector<std::string>& args, Options& options, std::string& error)
{
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return parseOptions(static_cast<int>(args.size()), argv.data(), "default.vst3", options, error);
}

std::string digits(const std::array<int, vxm::barvox::kDrawbars>& r)
{
    std::string s;
    for (int p : r)
        s += static_cast<char>('0' + p);
    return s;
}

// The options written back as a command line in one fixed form.
std::vector<std::string> canonical(const Options& o)
{
    std::vector<std::string> args{"barvox-render", o.input};
    if (o.dump)
        args.push_back("--dump");
    else
        args.push_back("--output=" + o.output);
    args.push_back("--bundle=" + o.bundle);
    if (!o.statePath.empty())
        args.push_back("--state=" + o.statePath);
    if (!o.saveStatePath.empty())
        args.push_back("--save-state=" + o.saveStatePath);
    if (o.manualA)
        args.push_back("--a=" + digits(*o.manualA));
    if (o.manualB)
        args.push_back("--b=" + digits(*o.manualB));
    if (o.firstCc)
        args.push_back("--first-cc=" + std::to_string(*o.firstCc));
    if (o.rangeStarts && o.presetName.empty())
    {
        std::string s;
        for (int v : *o.rangeStarts)
            s += (s.empty() ? "" : ",") + std::to_string(v);
        args.push_back("--range-starts=" + s);
    }
    if (!o.presetName.empty())
        args.push_back("--preset=" + o.presetName);
    // Rows that share an option (the input controllers) go as one list.
    std::string option, values;
    auto flush = [&]
    {
        if (!values.empty())
            args.push_back("--" + option + "=" + values);
        values.clear();
    };
    for (size_t k = 0; k < o.settings.size(); ++k)
    {
        const mfk::SettingDef& row = vxm::barvox::kSettings[k];
        if (row.option != option)
            flush();
        option = row.option;
        if (!o.settings[k])
            continue;
        const mfk::SettingChoice* choice = mfk::settingChoice(row, *o.settings[k]);
        values += (values.empty() ? "" : ",") +
                  (choice ? std::string(choice->word) : std::to_string(*o.settings[k]));
    }
    flush();
    args.push_back("--rate=" + std::to_string(o.sampleRate));
    args.push_back("--block=" + std::to_string(o.blockSize));
    return args;
}

bool same(const Options& a, const Options& b)
{
    return a.input == b.input && a.output == b.output && a.bundle == b.bundle &&
           a.statePath == b.statePath && a.saveStatePath == b.saveStatePath &&
           a.manualA == b.manualA && a.manualB == b.manualB && a.firstCc == b.firstCc &&
           a.rangeStarts == b.rangeStarts && a.presetName == b.presetName &&
           a.sampleRate == b.sampleRate && a.blockSize == b.blockSize && a.dump == b.dump &&
           a.help == b.help && a.settings == b.settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Options options;
    std::string error;
    if (!parse(split(data, size), options, error))
    {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    if (options.help)
        return 0;
    FUZZ_CHECK(!options.input.empty());
    FUZZ_CHECK(options.dump != !options.output.empty());
    FUZZ_CHECK(options.sampleRate >= 1000 && options.sampleRate <= 768000);
    FUZZ_CHECK(options.blockSize >= 1 && options.blockSize <= 65536);
    if (options.firstCc)
        FUZZ_CHECK(*options.firstCc >= 0 && *options.firstCc <= 127);
    for (const auto* manual : {&options.manualA, &options.manualB})
        if (*manual)
            for (int p : **manual)
                FUZZ_CHECK(p >= 0 && p <= 8);
    if (options.rangeStarts)
        for (int v : *options.rangeStarts)
            FUZZ_CHECK(v >= 1 && v <= 127);
    for (size_t k = 0; k < options.settings.size(); ++k)
        if (options.settings[k])
            FUZZ_CHECK(mfk::isSettingValueUsable(vxm::barvox::kSettings[k], *options.settings[k]));

    // Parsed, written back and parsed again: the same options.
    Options again;
    FUZZ_CHECK(parse(canonical(options), again, error));
    FUZZ_CHECK(same(options, again));
    return 0;
}
