#include "events.h"

#include <atomic>

namespace VSTGUI
{

namespace
{
std::atomic<uint64_t> nextEventId{1};
}

Event::Event() noexcept : id(nextEventId++) {}

} // namespace VSTGUI
