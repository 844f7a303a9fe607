// For the main file of a program that loads the editor toolkit: fontconfig keeps one
// configuration for the life of the process, which a sanitizer build's leak checker would report
// at every exit, and then say that it left it out; both would stand beside the program's own one
// line on standard error. Include it in one file of the program.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
