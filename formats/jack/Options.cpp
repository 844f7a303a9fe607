#include "Options.h"

#include <cstring>

namespace vxm::barvox::jack
{

bool parseOptions(int argc, char** argv, Options& o, std::string& error)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        auto value = [&](std::string& to)
        {
            if (i + 1 >= argc || argv[i + 1][0] == '\0')
            {
                error = arg + " needs a value";
                return false;
            }
            to = argv[++i];
            return true;
        };
        auto more = [&](std::vector<std::string>& to)
        {
            std::string v;
            if (!value(v))
                return false;
            to.push_back(v);
            return true;
        };
        bool ok = true;
        if (arg == "--name")
            ok = value(o.name);
        else if (arg == "--connect-in")
            ok = more(o.connectIn);
        else if (arg == "--connect-out")
            ok = more(o.connectOut);
        else if (arg == "--state")
            ok = value(o.statePath);
        else if (arg == "--no-gui")
            o.noGui = true;
        else if (arg == "-h" || arg == "--help")
            o.help = true;
        else if (arg == "--version")
            o.version = true;
        else
        {
            error = "unknown option " + arg + " (--help lists them)";
            return false;
        }
        if (!ok)
            return false;
    }
    return true;
}

const char* usageText()
{
    return "usage: vxm-barvox [options]\n"
           "Runs vxm Barvox as a JACK client: MIDI from midi_in, the organ's drawbar\n"
           "controllers and everything passed through to midi_out.\n"
           "\n"
           "  --name NAME          the JACK client's name (default vxm-barvox)\n"
           "  --connect-in PORT    connect a JACK MIDI output (a controller) to midi_in;\n"
           "                       repeatable, reconnected when its client comes back\n"
           "  --connect-out PORT   connect midi_out to a JACK MIDI input (the organ);\n"
           "                       repeatable, reconnected when its client comes back\n"
           "  --state FILE         the saved state (default\n"
           "                       $XDG_CONFIG_HOME/vxm/barvox/state)\n"
           "  --no-gui             run without the editor window\n"
           "  --version            print the version\n"
           "  -h, --help           print this text\n"
           "\n"
           "Under a session manager (NSM_URL set) the session names the client and keeps\n"
           "the state.\n";
}

} // namespace vxm::barvox::jack
