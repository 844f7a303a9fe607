// The standalone's saved state on disk: the processor's state bytes as they are (the file
// barvox-render --state reads) and the controller's own state in a file beside it. Written
// atomically; a file that cannot be read as a state is kept aside under a name of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vxm::barvox::jack
{

// $XDG_CONFIG_HOME/vxm/barvox/state, with ~/.config for an unset or relative XDG_CONFIG_HOME.
std::string defaultStatePath();
// The controller's file beside a state file.
std::string editorStatePath(const std::string& statePath);

enum class ReadResult
{
    Missing, // no file: a first start
    Read,
    Unreadable, // there, but it cannot be read (a folder, no permission, an error)
};
ReadResult readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why);

// Renames path to path.damaged-YYYYmmdd-HHMMSS (a further -N when taken) and gives that name;
// false with the reason when it cannot.
bool setAside(const std::string& path, std::string& asideName, std::string& why);

// A temporary file in the same folder, written, synced and renamed over path; the folder is made
// when missing. False with the reason; path is then as it was.
bool writeAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& why);

} // namespace vxm::barvox::jack
