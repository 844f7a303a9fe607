// The operating-system calls the framework needs, behind one small interface so the same
// sources build for Linux and Windows.
#pragma once

#include <string>

namespace mfk::platform
{

// Full path of the module (shared library) that holds this code, UTF-8; empty when unknown.
// handle is the module handle the entry point stored (may be null on Linux).
std::string moduleFilePath(void* handle);

// True when the file system reports the path (file or folder).
bool pathExists(const std::string& path);

// True for the characters that separate path components here.
bool isPathSeparator(char c);

// Gives up the rest of this thread's time slice.
void yieldThread();

} // namespace mfk::platform
