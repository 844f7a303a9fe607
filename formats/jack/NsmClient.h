// The client side of the NSM session protocol (as RaySession, Agordejo and nsmd speak it) over
// OSC: the announcement, the session's open (a folder for the state and the JACK client's name)
// and save, and the dirty and clean reports.
#pragma once

#include <lo/lo.h>

#include <functional>
#include <string>

namespace vxm::barvox::jack
{

class NsmClient
{
public:
    NsmClient() = default;
    ~NsmClient();
    NsmClient(const NsmClient&) = delete;
    NsmClient& operator=(const NsmClient&) = delete;

    // Announces the program to the session manager at url; false with the reason.
    bool announce(const std::string& url, const std::string& executable, std::string& why);
    // The descriptor to wait on; handle() then reads and answers what arrived.
    int fd() const;
    void handle();

    // The session opens this client: a path of its own (used as a folder) and the client id,
    // which is the JACK client's name. An empty answer means done, else the error to report.
    std::function<std::string(const std::string& path, const std::string& clientId)> onOpen;
    // The session saves: as onOpen.
    std::function<std::string()> onSave;

    // Reports a change of the unsaved state to the session manager once per change.
    void setDirty(bool dirty);

    bool acknowledged() const { return welcomed; } // the manager answered the announcement
    bool opened() const { return open; }

private:
    static int onOpenMessage(const char*, const char*, lo_arg**, int, lo_message, void*);
    static int onSaveMessage(const char*, const char*, lo_arg**, int, lo_message, void*);
    static int onReply(const char*, const char*, lo_arg**, int, lo_message, void*);
    static int onError(const char*, const char*, lo_arg**, int, lo_message, void*);
    void answer(const char* path, const std::string& error);

    lo_server server = nullptr;
    lo_address manager = nullptr;
    bool welcomed = false, open = false;
    int dirtyState = -1; // unknown until first said
};

} // namespace vxm::barvox::jack
