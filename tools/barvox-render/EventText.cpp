// Event text.
#include "EventText.h"

#include <cstdio>

namespace vxm::barvox::render
{

namespace
{

// Writes the message's description into out; the number of characters it took.
int describe(char* out, size_t room, const uint8_t* b, size_t size)
{
    if (size == 0)
        return std::snprintf(out, room, "empty");
    const int d1 = size > 1 ? b[1] : 0;
    const int d2 = size > 2 ? b[2] : 0;
    const char* two = nullptr;
    switch (b[0] & 0xF0)
    {
    case 0x80:
        two = "note-off";
        break;
    case 0x90:
        two = "note-on";
        break;
    case 0xA0:
        two = "poly-pressure";
        break;
    case 0xB0:
        two = "control-change";
        break;
    case 0xC0:
        return std::snprintf(out, room, "program-change %d", d1);
    case 0xD0:
        return std::snprintf(out, room, "channel-pressure %d", d1);
    case 0xE0:
        return std::snprintf(out, room, "pitch-bend %d", (d2 << 7) | d1);
    default:
        return std::snprintf(out, room, "system");
    }
    return std::snprintf(out, room, "%s %d %d", two, d1, d2);
}

} // namespace

size_t dumpLine(char (&line)[kDumpLineBytes], int64_t pulse, double seconds, const uint8_t* bytes,
                size_t size)
{
    int n =
        std::snprintf(line, sizeof line, "tick %8lld  %10.6f s  ch %2d  ",
                      static_cast<long long>(pulse), seconds, size == 0 ? 0 : (bytes[0] & 0xF) + 1);
    n += describe(line + n, sizeof line - static_cast<size_t>(n) - 1, bytes, size);
    line[n++] = '\n';
    return static_cast<size_t>(n);
}

} // namespace vxm::barvox::render
