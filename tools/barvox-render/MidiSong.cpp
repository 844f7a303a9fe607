// Reading and writing Standard MIDI Files through libsmf. libsmf reports problems only through
// GLib's log and still hands out a partly read file, so every load and save listens to its log
// domain and treats any complaint as a failure.
#include "MidiSong.h"

#include <smf.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace vxm::barvox::render
{

namespace
{

constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;

// Collects what libsmf logs while it lives.
class SmfLog
{
public:
    SmfLog()
    {
        handler = g_log_set_handler(
            "libsmf",
            static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
            &SmfLog::collect, this);
    }
    ~SmfLog() { g_log_remove_handler("libsmf", handler); }
    SmfLog(const SmfLog&) = delete;
    SmfLog& operator=(const SmfLog&) = delete;

    // The first complaint, or empty. A chunk of an unknown type is skipped as the file format
    // asks, so that notice is no complaint.
    std::string firstProblem() const
    {
        for (const std::string& m : messages)
            if (m.find("Expected MTrk signature") == std::string::npos)
                return m;
        return {};
    }

private:
    static void collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<SmfLog*>(self)->messages.emplace_back(message ? message : "");
    }

    guint handler = 0;
    std::vector<std::string> messages;
};

struct SmfDeleter
{
    void operator()(smf_t* smf) const { smf_delete(smf); }
};
using SmfPtr = std::unique_ptr<smf_t, SmfDeleter>;

// libsmf's messages start with "SMF error: " or "SMF warning: "; the reader wants the rest.
std::string plain(std::string message)
{
    for (const char* prefix : {"SMF error: ", "SMF warning: "})
        if (message.rfind(prefix, 0) == 0)
            message.erase(0, std::strlen(prefix));
    while (!message.empty() && (message.back() == '.' || message.back() == '\n'))
        message.pop_back();
    return message;
}

bool readBytes(const std::string& path, std::vector<char>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        error = path + ": cannot read: " + std::strerror(errno);
        return false;
    }
    return true;
}

void takeEvent(const smf_event_t& e, MidiSong& song)
{
    const uint8_t* b = e.midi_buffer;
    const size_t n = static_cast<size_t>(e.midi_buffer_length);
    if (n == 0)
        return;
    if (b[0] >= 0x80 && b[0] < 0xF0)
    {
        song.messages.push_back({e.time_pulses, std::vector<uint8_t>(b, b + n)});
        return;
    }
    if (b[0] != kMeta)
    {
        ++song.sysexCount;
        return;
    }
    const uint8_t type = n > 1 ? b[1] : 0;
    if (type == kMetaEndOfTrack)
        return;
    if (type == kMetaTempo && n == 6)
    {
        const int64_t micros = (int64_t{b[3]} << 16) | (int64_t{b[4]} << 8) | b[5];
        song.tempo.push_back({e.time_pulses, micros});
        song.timing.push_back({e.time_pulses, std::vector<uint8_t>(b, b + n)});
        return;
    }
    if (type == kMetaTimeSignature)
    {
        song.timing.push_back({e.time_pulses, std::vector<uint8_t>(b, b + n)});
        return;
    }
    ++song.otherMetaCount;
}

} // namespace

bool readMidiSong(const std::string& path, MidiSong& song, std::string& error)
{
    std::vector<char> bytes;
    if (!readBytes(path, bytes, error))
        return false;
    if (bytes.empty())
    {
        error = path + ": not a MIDI file (it is empty)";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX))
    {
        error = path + ": too large for a MIDI file";
        return false;
    }

    SmfLog log;
    SmfPtr smf(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    std::string problem = log.firstProblem();
    if (!smf || !problem.empty())
    {
        if (problem.empty())
            problem = "libsmf could not read it";
        // libsmf says "truncated" for a file cut short; other complaints mean it is no MIDI
        // file at all or a damaged one.
        const bool notMidi = problem.find("MThd") != std::string::npos ||
                             problem.find("too short") != std::string::npos;
        error = path + (notMidi ? ": not a MIDI file (" : ": damaged or truncated MIDI file (") +
                plain(problem) + ")";
        return false;
    }

    song = MidiSong{};
    song.format = smf->format;
    song.tracks = smf->number_of_tracks;
    song.pulsesPerQuarter = smf->ppqn;
    song.lengthPulses = smf_get_length_pulses(smf.get());
    smf_rewind(smf.get());
    while (smf_event_t* e = smf_get_next_event(smf.get()))
        takeEvent(*e, song);

    problem = log.firstProblem();
    if (!problem.empty())
    {
        error = path + ": damaged MIDI file (" + plain(problem) + ")";
        return false;
    }
    if (song.pulsesPerQuarter <= 0)
    {
        error = path + ": the file gives no pulses per quarter note";
        return false;
    }
    return true;
}

bool writeMidiSong(const std::string& path, int pulsesPerQuarter,
                   const std::vector<MidiMessage>& messages, int64_t endPulse, std::string& error)
{
    SmfLog log;
    SmfPtr smf(smf_new());
    if (!smf || smf_set_ppqn(smf.get(), pulsesPerQuarter) != 0 || smf_set_format(smf.get(), 0) != 0)
    {
        error = "cannot set up a MIDI file in memory";
        return false;
    }
    smf_track_t* track = smf_track_new();
    if (!track)
    {
        error = "cannot set up a MIDI track in memory";
        return false;
    }
    smf_add_track(smf.get(), track); // the file owns the track from here on

    int64_t last = 0;
    for (const MidiMessage& m : messages)
    {
        if (m.pulse < 0 || m.pulse > INT_MAX || m.bytes.empty())
        {
            error = "an output event lies outside the time a MIDI file can hold";
            return false;
        }
        smf_event_t* e = smf_event_new_from_pointer(const_cast<uint8_t*>(m.bytes.data()),
                                                    static_cast<int>(m.bytes.size()));
        if (!e)
        {
            error = "cannot store an output event";
            return false;
        }
        smf_track_add_event_pulses(track, e, static_cast<int>(m.pulse));
        last = std::max(last, m.pulse);
    }
    const int64_t end = std::max(last, endPulse);
    if (end > INT_MAX || smf_track_add_eot_pulses(track, static_cast<int>(end)) != 0)
    {
        error = "cannot end the output track";
        return false;
    }
    if (smf_save(smf.get(), path.c_str()) != 0 || !log.firstProblem().empty())
    {
        std::string problem = log.firstProblem();
        error = path + ": cannot write the MIDI file" +
                (problem.empty() ? std::string() : " (" + plain(problem) + ")");
        return false;
    }
    return true;
}

} // namespace vxm::barvox::render
