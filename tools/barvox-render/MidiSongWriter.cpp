// Writing a Standard MIDI File through libsmf. libsmf reports problems only through GLib's log,
// so a save listens to its log domain and treats any complaint as a failure.
#include "MidiSong.h"

#include <glib.h> // before smf.h, which includes it inside extern "C"
#include <smf.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace vxm::barvox::render
{

namespace
{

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

    // The first complaint, or empty.
    std::string firstProblem() const { return messages.empty() ? std::string() : messages.front(); }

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

} // namespace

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
