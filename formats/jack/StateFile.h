// The standalone's saved state on disk: the processor's state bytes as they are (the file
// barvox-render --state reads) and the controller's own state in a file beside it, both written
// atomically by the platform layer; a file that cannot be read as a state is kept aside under a
// name of its own.
#pragma once

#include <string>

namespace vxm::barvox::jack
{

// vxm/barvox/state in the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
std::string defaultStatePath();
// The controller's file beside a state file.
std::string editorStatePath(const std::string& statePath);

// Renames path to path.damaged-YYYYmmdd-HHMMSS (a further -N when taken) and gives that name;
// false with the reason when it cannot.
bool setAside(const std::string& path, std::string& asideName, std::string& why);

} // namespace vxm::barvox::jack
