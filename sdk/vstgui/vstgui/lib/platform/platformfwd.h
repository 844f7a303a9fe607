// Forward declarations of the platform layer: the module handle the toolkit starts with, the
// font-family callback and the platform factories.
#pragma once

#include "../vstguibase.h"

#include <functional>
#include <string>

namespace VSTGUI
{

class LinuxFactory;
class Win32Factory;

// Return false to stop the enumeration.
using FontFamilyCallback = std::function<bool(const std::string&)>;

// On Linux: the handle dlopen returned for the module. On Windows the stand-in keeps void* too
// (VSTGUI has HINSTANCE there), so this header needs no windows.h.
using PlatformInstanceHandle = void*;

} // namespace VSTGUI
