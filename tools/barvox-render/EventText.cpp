// Event text.
#include "EventText.h"

#include <cstdio>

namespace vxm::barvox::render
{

std::string describeMessage(const std::vector<uint8_t>& b)
{
    if (b.empty())
        return "empty";
    const int d1 = b.size() > 1 ? b[1] : 0;
    const int d2 = b.size() > 2 ? b[2] : 0;
    auto two = [&](const char* name)
    { return std::string(name) + " " + std::to_string(d1) + " " + std::to_string(d2); };
    switch (b[0] & 0xF0)
    {
    case 0x80:
        return two("note-off");
    case 0x90:
        return two("note-on");
    case 0xA0:
        return two("poly-pressure");
    case 0xB0:
        return two("control-change");
    case 0xC0:
        return "program-change " + std::to_string(d1);
    case 0xD0:
        return "channel-pressure " + std::to_string(d1);
    case 0xE0:
        return "pitch-bend " + std::to_string((d2 << 7) | d1);
    default:
        return "system";
    }
}

std::string dumpLine(int64_t pulse, double seconds, const std::vector<uint8_t>& bytes)
{
    char head[64];
    std::snprintf(head, sizeof head, "tick %8lld  %10.6f s  ch %2d  ",
                  static_cast<long long>(pulse), seconds, bytes.empty() ? 0 : (bytes[0] & 0xF) + 1);
    return head + describeMessage(bytes);
}

} // namespace vxm::barvox::render
