// mfk-moduleinfo BUNDLE VERSION OUTPUT: loads the bundle as a host does and writes its
// moduleinfo.json to OUTPUT. The file appears whole or not at all.
#include "ModuleInfo.h"

#include "host/Module.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: mfk-moduleinfo BUNDLE VERSION OUTPUT\n";
        return 2;
    }
    const std::string bundle = argv[1];
    const std::string output = argv[3];
    std::string error;
    auto module = mfk::host::Module::load(bundle, &error);
    if (!module || !module->factory())
    {
        std::cerr << "mfk-moduleinfo: cannot load " << bundle << ": "
                  << (error.empty() ? "no factory" : error) << "\n";
        return 1;
    }
    // The module's name is its library's file name without the extension; Windows paths may
    // mix both separators.
    std::string name = module->path().substr(module->path().find_last_of("/\\") + 1);
    name = name.substr(0, name.rfind('.'));
    const std::string json = mfk::moduleinfo::moduleInfoJson(*module->factory(), name, argv[2]);
    const std::string partial = output + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << json;
        file.close();
        if (!file)
        {
            std::cerr << "mfk-moduleinfo: cannot write " << partial << "\n";
            std::remove(partial.c_str());
            return 1;
        }
    }
#ifdef _WIN32
    // The C runtime's rename will not replace an existing file there.
    const bool replaced =
        MoveFileExA(partial.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    const bool replaced = std::rename(partial.c_str(), output.c_str()) == 0;
#endif
    if (!replaced)
    {
        std::cerr << "mfk-moduleinfo: cannot replace " << output << "\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
