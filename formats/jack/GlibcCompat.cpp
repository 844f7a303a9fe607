// The C++ library is linked in (cmake/shipped.cmake), and its std::random_device names
// arc4random, which the C library has only from glibc 2.36. Nothing here makes a random_device,
// but GNU ld keeps that code: libjack's own references into the C++ library reach it. Linked
// with --wrap=arc4random, the reference comes here instead, and the program loads on glibc 2.34
// as the plug-ins do.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/random.h>

extern "C" uint32_t __wrap_arc4random()
{
    uint32_t value = 0;
    for (;;)
    {
        if (getrandom(&value, sizeof value, 0) == sizeof value)
            return value;
        if (errno != EINTR)
            std::abort(); // as the C library's own does when the kernel gives no randomness
    }
}
