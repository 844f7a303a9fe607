// The command line of barvox-render.
#pragma once

#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"

#include <array>
#include <optional>
#include <string>

namespace vxm::barvox::render
{

struct Options
{
    std::string input;
    std::string output;
    std::string bundle;
    std::string statePath;
    std::string saveStatePath;
    std::optional<std::array<int, kDrawbars>> manualA, manualB; // positions 0..8, 16' first
    std::optional<int> firstCc; // --first-cc, or else an organ preset's
    std::optional<std::array<int, kRangeStarts>> rangeStarts;
    std::string presetName; // when the range starts came from a preset
    // The settings that are no host parameters, as plain values by row of kSettings; a setting
    // the line leaves alone keeps the state's value. "Drawbar values" may come from an organ
    // preset.
    std::array<std::optional<int>, kSettings.size()> settings;
    int sampleRate = 48000;
    int blockSize = 512;
    bool dump = false;
    bool help = false;
};

// Fills options from argv; false with a message naming the problem. bundleDefault is the
// bundle used without --bundle, empty for the installed one.
bool parseOptions(int argc, const char* const* argv, const std::string& bundleDefault,
                  Options& options, std::string& error);

std::string usageText(const std::string& bundleDefault);

} // namespace vxm::barvox::render
