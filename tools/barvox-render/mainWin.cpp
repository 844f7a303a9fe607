// barvox-render on Windows: the command line in the UTF-16 that Windows keeps it in, handed on
// as UTF-8 like every path the program uses.
#include "RenderCommand.h"

#include "platform/Utf16.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

#ifndef BARVOX_DEFAULT_BUNDLE
#error "BARVOX_DEFAULT_BUNDLE names the bundle of this build"
#endif

int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(mfk::platform::toUtf8(argv[i]));
    std::vector<const char*> pointers;
    for (const std::string& a : args)
        pointers.push_back(a.c_str());
    pointers.push_back(nullptr);

    // Line feeds as on every other system, so that a dump or the help compares byte for byte
    // wherever it was made; consoles and editors take them as line ends.
    _setmode(_fileno(stdout), _O_BINARY);
    // The messages name paths in UTF-8, which a console shows as such only in that code page.
    DWORD mode = 0;
    const UINT codePage = GetConsoleOutputCP();
    const bool console = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) &&
                         codePage != CP_UTF8 && SetConsoleOutputCP(CP_UTF8);

    const int status =
        vxm::barvox::render::runRenderCommand(argc, pointers.data(), BARVOX_DEFAULT_BUNDLE);
    if (console)
        SetConsoleOutputCP(codePage);
    return status;
}
