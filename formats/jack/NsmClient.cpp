#include "NsmClient.h"

#include <unistd.h>

namespace vxm::barvox::jack
{

namespace
{

// A string argument: liblo keeps strings 4-byte aligned, so they are read as bytes rather than
// through the 8-byte lo_arg union.
const char* text(lo_arg* arg)
{
    return reinterpret_cast<const char*>(arg);
}

constexpr const char* kAppName = "vxm Barvox";
constexpr const char* kCapabilities = ":dirty:";
constexpr int kApiMajor = 1, kApiMinor = 2;
// NSM's code for a failed save or open.
constexpr int kGeneralError = -1;

void ignoreErrors(int, const char*, const char*) {}

} // namespace

NsmClient::~NsmClient()
{
    if (manager)
        lo_address_free(manager);
    if (server)
        lo_server_free(server);
}

bool NsmClient::announce(const std::string& url, const std::string& executable, std::string& why)
{
    manager = lo_address_new_from_url(url.c_str());
    if (!manager)
    {
        why = "NSM_URL \"" + url + "\" is no OSC address";
        return false;
    }
    server = lo_server_new_with_proto(nullptr, lo_address_get_protocol(manager), ignoreErrors);
    if (!server)
    {
        why = "no socket for the session manager's messages";
        return false;
    }
    lo_server_add_method(server, "/nsm/client/open", "sss", onOpenMessage, this);
    lo_server_add_method(server, "/nsm/client/save", "", onSaveMessage, this);
    lo_server_add_method(server, "/reply", nullptr, onReply, this);
    lo_server_add_method(server, "/error", nullptr, onError, this);
    if (lo_send_from(manager, server, LO_TT_IMMEDIATE, "/nsm/server/announce", "sssiii", kAppName,
                     kCapabilities, executable.c_str(), kApiMajor, kApiMinor,
                     static_cast<int>(::getpid())) < 0)
    {
        why = "the session manager at " + url + " cannot be reached";
        return false;
    }
    return true;
}

int NsmClient::fd() const
{
    return server ? lo_server_get_socket_fd(server) : -1;
}

void NsmClient::handle()
{
    while (server && lo_server_recv_noblock(server, 0) > 0)
    {
    }
}

void NsmClient::answer(const char* path, const std::string& error)
{
    if (error.empty())
        lo_send_from(manager, server, LO_TT_IMMEDIATE, "/reply", "ss", path, "done");
    else
        lo_send_from(manager, server, LO_TT_IMMEDIATE, "/error", "sis", path, kGeneralError,
                     error.c_str());
}

int NsmClient::onOpenMessage(const char* path, const char*, lo_arg** argv, int, lo_message,
                             void* self)
{
    auto* c = static_cast<NsmClient*>(self);
    const std::string error =
        c->onOpen ? c->onOpen(text(argv[0]), text(argv[2])) : std::string("cannot open");
    c->open = c->open || error.empty();
    c->answer(path, error);
    if (error.empty())
        c->dirtyState = 0;
    return 0;
}

int NsmClient::onSaveMessage(const char* path, const char*, lo_arg**, int, lo_message, void* self)
{
    auto* c = static_cast<NsmClient*>(self);
    const std::string error = c->onSave ? c->onSave() : std::string("cannot save");
    c->answer(path, error);
    if (error.empty())
        c->dirtyState = 0;
    return 0;
}

int NsmClient::onReply(const char*, const char* types, lo_arg** argv, int argc, lo_message,
                       void* self)
{
    if (argc >= 1 && types && types[0] == 's' &&
        std::string(text(argv[0])) == "/nsm/server/announce")
        static_cast<NsmClient*>(self)->welcomed = true;
    return 0;
}

int NsmClient::onError(const char*, const char*, lo_arg**, int, lo_message, void*)
{
    return 0;
}

void NsmClient::setDirty(bool dirty)
{
    if (!open || dirtyState == static_cast<int>(dirty))
        return;
    dirtyState = dirty;
    lo_send_from(manager, server, LO_TT_IMMEDIATE,
                 dirty ? "/nsm/client/is_dirty" : "/nsm/client/is_clean", "");
}

} // namespace vxm::barvox::jack
