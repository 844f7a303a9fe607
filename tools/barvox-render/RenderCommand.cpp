// barvox-render's run: the command line, the files, the plug-in and the summary.
#include "RenderCommand.h"

#include "AtomicFile.h"
#include "EventText.h"
#include "InputFile.h"
#include "MidiSong.h"
#include "Options.h"
#include "PluginHost.h"
#include "Renderer.h"
#include "System.h"

#include "framework/core/Version.h"
#include "product/BarvoxParams.h"
#include "product/BarvoxSettings.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace vxm::barvox::render
{

namespace
{

constexpr int kFailed = 1;
constexpr int kUsage = 2;
// What a state can be: the plug-in gets it through a memory stream of 32-bit size.
constexpr uint64_t kMaxStateBytes = INT32_MAX;

int fail(const std::string& message, int code = kFailed)
{
    std::fprintf(stderr, "barvox-render: %s\n", message.c_str());
    return code;
}

// The options' settings as normalized parameter values, in table order.
std::vector<std::pair<Steinberg::Vst::ParamID, double>> settingsOf(const Options& o)
{
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> changes;
    auto set = [&](uint32_t id, int plain)
    {
        if (const mfk::ParamDef* def = findParam(id))
            changes.emplace_back(id, mfk::normalizedFromPlain(*def, plain));
    };
    for (int i = 0; i < kDrawbars; ++i)
    {
        if (o.manualA)
            set(kParamDrawbarA + i, (*o.manualA)[i]);
    }
    for (int i = 0; i < kDrawbars; ++i)
    {
        if (o.manualB)
            set(kParamDrawbarB + i, (*o.manualB)[i]);
    }
    if (o.firstCc)
        set(kParamFirstCc, *o.firstCc);
    for (int i = 0; i < kRangeStarts; ++i)
    {
        if (o.rangeStarts)
            set(kParamRangeStart + i, (*o.rangeStarts)[i]);
    }
    return changes;
}

// The options' settings that are no host parameters, as plain values in table order.
std::vector<std::pair<Steinberg::Vst::ParamID, int>> extraSettingsOf(const Options& o)
{
    std::vector<std::pair<Steinberg::Vst::ParamID, int>> settings;
    for (size_t k = 0; k < kSettings.size(); ++k)
        if (o.settings[k])
            settings.emplace_back(kSettings[k].id, *o.settings[k]);
    return settings;
}

// Drawbar controllers leave on the organ channel on the nine numbers from "First drawbar CC",
// none on a channel mode message; incoming ones there are caught (unless a hardware drawbar
// controller's are set, and then those pass on, which counts them too), and a morph controller
// among them is used up and never sent, so such output controllers are the engine's.
size_t countDrawbarControllers(const std::vector<ChannelMessage>& events, int firstCc,
                               int organChannel)
{
    size_t n = 0;
    for (const ChannelMessage& e : events)
    {
        if (e.bytes[0] != (0xB0 | (organChannel - 1)))
            continue;
        const int cc = e.bytes[1];
        n += cc >= firstCc && cc < firstCc + kDrawbars && !mfk::isChannelModeController(cc);
    }
    return n;
}

// The output track: the input's tempo and time signatures, then the plug-in's events, ordered
// by time with the timing first at equal times.
EventSequence outputTrack(const MidiSong& song, const std::vector<ChannelMessage>& out)
{
    return [&song, &out](const EventVisitor& visit)
    {
        size_t t = 0;
        auto timingUntil = [&](int64_t pulse)
        {
            for (; t < song.timing.size() && song.timing[t].pulse <= pulse; ++t)
                visit(song.timing[t].pulse, song.timing[t].bytes, song.timing[t].size);
        };
        for (const ChannelMessage& e : out)
        {
            timingUntil(e.pulse);
            visit(e.pulse, e.bytes, e.size());
        }
        timingUntil(INT64_MAX);
    };
}

// The identity of the file a path names, when there is one.
bool identify(const std::string& path, sys::FileId& id)
{
    sys::FileKind kind{};
    int code = 0;
    return sys::lookAt(path, kind, id, code);
}

// An output that names a file the render reads would destroy it, and two outputs of one name
// would lose one of them: refused before anything is written.
bool checkOutputs(const Options& o, const sys::FileId& input, const sys::FileId* state,
                  std::string& error)
{
    sys::FileId id;
    for (const std::string* out : {&o.output, &o.saveStatePath})
        if (!out->empty() && identify(*out, id) && id == input)
        {
            error = *out + ": the same file as the input " + o.input + ", which it would overwrite";
            return false;
        }
    if (!o.output.empty() && state && identify(o.output, id) && id == *state)
    {
        error =
            o.output + ": the same file as the state " + o.statePath + ", which it would overwrite";
        return false;
    }
    if (!o.output.empty() && !o.saveStatePath.empty())
    {
        sys::FileId other;
        const bool bothExist = identify(o.output, id) && identify(o.saveStatePath, other);
        if ((bothExist && id == other) ||
            AtomicFile::destination(o.output) == AtomicFile::destination(o.saveStatePath))
        {
            error = o.saveStatePath + ": the same file as the output " + o.output +
                    "; the two need names of their own";
            return false;
        }
    }
    return true;
}

// Prints the output events; false with a message when standard output takes them not all.
bool dump(const std::vector<ChannelMessage>& out, const TempoMap& tempo, int sampleRate,
          std::string& error)
{
    static char buffer[1 << 20];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    char line[kDumpLineBytes];
    bool ok = true;
    for (size_t i = 0; i < out.size() && ok; ++i)
    {
        const ChannelMessage& e = out[i];
        const double seconds = static_cast<double>(tempo.sampleAt(e.pulse)) / sampleRate;
        const size_t n = dumpLine(line, e.pulse, seconds, e.bytes, e.size());
        ok = std::fwrite(line, 1, n, stdout) == n;
    }
    ok = std::fflush(stdout) == 0 && ok && !std::ferror(stdout);
    if (!ok)
        error = std::string("standard output: cannot write the events: ") + std::strerror(errno);
    return ok;
}

// One render: the options, what was read, and the outputs claimed for it.
struct Job
{
    explicit Job(Options& o) : options(o) {}

    Options& options;
    MidiSong song;
    std::vector<uint8_t> stateBytes;
    bool withState = false;
    std::unique_ptr<AtomicFile> outFile, stateFile;
    std::string fellBackFrom; // the build's bundle, when the installed one stands in for it
};

// Everything that can be wrong with the files, before the plug-in is loaded: the bundle, the
// inputs and that no output names one of them; then the outputs are claimed and the inputs read.
bool checkAndRead(Job& job, const std::string& bundleDefault, std::string& error)
{
    Options& options = job.options;
    // Without --bundle, the installed bundle: the shipped program names no other, and a build's
    // takes its own while it is there.
    if (options.bundle == bundleDefault && !PluginHost::isBundle(bundleDefault))
    {
        const std::string installed = sys::installedBundle();
        if (installed.empty() || !PluginHost::isBundle(installed))
        {
            error = (bundleDefault.empty() ? std::string()
                                           : bundleDefault + ": the build's bundle is gone, and ") +
                    "no bundle is installed" +
                    (installed.empty() ? std::string() : " as " + installed) +
                    " (name one with --bundle)";
            return false;
        }
        job.fellBackFrom = bundleDefault;
        options.bundle = installed;
    }

    sys::FileId input, state;
    if (!InputFile::inspect(options.input, input, error))
        return false;
    job.withState = !options.statePath.empty();
    if (job.withState && !InputFile::inspect(options.statePath, state, error))
        return false;
    if (!checkOutputs(options, input, job.withState ? &state : nullptr, error))
        return false;

    // Claim the output names first, so that an unwritable folder fails before the render.
    // Pipes and devices are opened only once the inputs are read: a pipe's reader may be the
    // input's writer, who waits for its bytes to be taken first.
    if (!options.output.empty())
    {
        job.outFile = std::make_unique<AtomicFile>(options.output);
        if (!job.outFile->create(error))
            return false;
    }
    if (!options.saveStatePath.empty())
    {
        job.stateFile = std::make_unique<AtomicFile>(options.saveStatePath);
        if (!job.stateFile->create(error))
            return false;
    }

    if (!readMidiSong(options.input, job.song, error))
        return false;
    if (job.withState)
    {
        InputFile file;
        if (!file.open(options.statePath, kMaxStateBytes, "a processor state", error) ||
            !file.readAll(job.stateBytes, error))
            return false;
    }
    return (!job.outFile || job.outFile->open(error)) &&
           (!job.stateFile || job.stateFile->open(error));
}

// The plug-in loaded and set up as the options say: the state, then the settings outside the
// host parameters, then the parameters, then processing started.
bool prepare(PluginHost& host, const Job& job, std::string& error)
{
    const Options& options = job.options;
    if (!host.open(options.bundle, error))
        return false;
    if (job.withState && !host.loadState(job.stateBytes, error))
    {
        error = options.statePath + ": " + error;
        return false;
    }
    // Before the parameters: the state goes to the controller again after the settings.
    if (!host.setSettings(extraSettingsOf(options), error))
        return false;
    for (const auto& [id, value] : settingsOf(options))
        host.setControllerParam(id, value);
    return host.start(options.sampleRate, options.blockSize, error);
}

// The output file, the saved state and the dump; the files appear only when all are written.
bool writeResults(Job& job, const Renderer& renderer, PluginHost& host, std::string& error)
{
    const Options& options = job.options;
    const std::vector<ChannelMessage>& out = renderer.output();
    if (job.outFile && !encodeMidiFile(job.song.pulsesPerQuarter, outputTrack(job.song, out),
                                       job.song.lengthPulses, *job.outFile, error))
    {
        error = options.output + ": " + error;
        return false;
    }
    if (job.stateFile)
    {
        std::vector<char> bytes;
        if (!host.saveState(bytes, error) ||
            !job.stateFile->writeAll(bytes.data(), bytes.size(), error))
        {
            error = options.saveStatePath + ": " + error;
            return false;
        }
    }
    // Printed before the state is committed, so that a failed print leaves no state behind.
    if (options.dump && !dump(out, renderer.tempoMap(), options.sampleRate, error))
        return false;
    return (!job.outFile || job.outFile->commit(error)) &&
           (!job.stateFile || job.stateFile->commit(error));
}

// What went in and out, what was left out and lost, and how long it took, on standard error.
void printSummary(const Job& job, const Renderer& renderer, int firstCc, int organChannel,
                  double took)
{
    const Options& options = job.options;
    const MidiSong& song = job.song;
    const RenderStats& s = renderer.stats();
    const std::string lost =
        s.lost() > 0 ? ", " + std::to_string(s.lost()) + " lost (see the warnings)" : std::string();
    std::fprintf(stderr,
                 "barvox-render: %zu events in, %zu events out, %zu drawbar controllers sent%s\n",
                 s.eventsIn, s.eventsOut,
                 countDrawbarControllers(renderer.output(), firstCc, organChannel), lost.c_str());
    if (!job.fellBackFrom.empty())
        std::fprintf(stderr,
                     "barvox-render: used the installed bundle %s (the build's %s is gone)\n",
                     options.bundle.c_str(), job.fellBackFrom.c_str());
    const size_t notSent = song.sysexCount + song.otherMetaCount + s.programChanges + s.unmapped;
    if (notSent > 0)
        std::fprintf(stderr,
                     "barvox-render: not given to the plug-in: %zu system-exclusive, %zu meta, "
                     "%zu program-change, %zu unmapped\n",
                     song.sysexCount, song.otherMetaCount, s.programChanges, s.unmapped);
    if (song.zeroTempoCount > 0)
        std::fprintf(stderr,
                     "barvox-render: %zu tempo changes to 0 were skipped and left out of the "
                     "output (a tempo of 0 has no meaning)\n",
                     song.zeroTempoCount);
    if (song.extraTracks > 0)
        std::fprintf(stderr,
                     "barvox-render: warning: %zu track chunks after the %d the header announces "
                     "were not read\n",
                     song.extraTracks, song.tracks);
    if (s.lostOnOneSample > 0)
    {
        const std::string where = s.lostPulses == 1 ? "at tick " + std::to_string(s.firstLostPulse)
                                                    : "on " + std::to_string(s.lostPulses) +
                                                          " ticks, the first at tick " +
                                                          std::to_string(s.firstLostPulse);
        std::fprintf(stderr,
                     "barvox-render: warning: %zu messages lost %s: one sample cannot carry more "
                     "than %zu messages into the plug-in, whatever the --block (note-offs were "
                     "kept first)\n",
                     s.lostOnOneSample, where.c_str(), kPluginEventsPerBlock);
    }
    if (s.crowdedBlocks > 0)
        std::fprintf(stderr,
                     "barvox-render: warning: %lld blocks, the first at tick %lld, carried more "
                     "than the plug-in takes in or sends out in one block (%zu messages): %zu "
                     "messages in and %zu events out lost; a smaller --block keeps them all\n",
                     static_cast<long long>(s.crowdedBlocks),
                     static_cast<long long>(s.firstCrowdedPulse), kPluginEventsPerBlock,
                     s.crowdedLostIn, s.crowdedLostOut);
    if (s.fullOutputOnOneSample > 0)
        std::fprintf(stderr,
                     "barvox-render: warning: in %lld blocks, the first at tick %lld, one sample's "
                     "output filled the plug-in's output queue (%zu messages), which drops what "
                     "it sends beyond: %zu events out lost; no --block changes that\n",
                     static_cast<long long>(s.fullOutputOnOneSample),
                     static_cast<long long>(s.firstFullOutputPulse), kPluginEventsPerBlock,
                     s.fullOutputLost);
    if (s.unknownOut > 0)
        std::fprintf(stderr, "barvox-render: %zu output events with no MIDI form were left out\n",
                     s.unknownOut);
    const std::string skipped =
        s.skippedBlocks > 0 ? " (" + std::to_string(s.skippedBlocks) + " without input skipped)"
                            : std::string();
    std::fprintf(
        stderr, "barvox-render: %.3f s of MIDI in %lld blocks of %d at %d Hz%s, took %.3f s\n",
        static_cast<double>(s.samples) / options.sampleRate, static_cast<long long>(s.blocks),
        options.blockSize, options.sampleRate, skipped.c_str(), took);
}

int renderFile(Options& options, const std::string& bundleDefault,
               std::chrono::steady_clock::time_point started)
{
    std::string error;
    Job job(options);
    if (!checkAndRead(job, bundleDefault, error))
        return fail(error);
    PluginHost host;
    if (!prepare(host, job, error))
        return fail(error);

    Renderer renderer(host, job.song, options.sampleRate, options.blockSize);
    renderer.setInitialChanges(settingsOf(options));
    renderer.setCounterMaker(
        [&job](std::string& why)
        {
            auto counter = std::make_unique<PluginHost>();
            if (!prepare(*counter, job, why))
                counter.reset();
            return counter;
        });
    if (!renderer.run(error) || !writeResults(job, renderer, host, error))
        return fail(error);
    // The controller's parameters hold normalized values only; the table gives the plain one.
    const int firstCc =
        mfk::plainFromNormalized(*findParam(kParamFirstCc), host.controllerValue(kParamFirstCc));
    printSummary(job, renderer, firstCc, host.processorSetting(kSettingOrganChannel),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return 0;
}

} // namespace

int runRenderCommand(int argc, const char* const* argv, const std::string& bundleDefault)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("barvox-render %s\n", mfk::kVersion);
        return 0;
    }
    const auto started = std::chrono::steady_clock::now();
    AtomicFile::removeTemporariesOnSignals();
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, bundleDefault, options, error))
        return fail(error, kUsage);
    if (options.help)
    {
        std::fputs(usageText(bundleDefault).c_str(), stdout);
        return 0;
    }
    // Whatever gives up on the way is one line, and the files it made go as it unwinds.
    try
    {
        return renderFile(options, bundleDefault, started);
    }
    catch (const std::bad_alloc&)
    {
        return fail(options.input + ": out of memory: the song and its output are held in memory");
    }
    catch (const std::exception& e)
    {
        return fail(options.input + ": " + e.what());
    }
}

} // namespace vxm::barvox::render
