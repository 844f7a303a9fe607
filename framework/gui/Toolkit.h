// Once-per-process start and stop of the drawing toolkit, and where the module's resources are.
#pragma once

#include <string>
#include <vector>

namespace mfk::gui
{

// Starts VSTGUI with the module handle, points it at the bundle's resources and chooses the
// UI font family. Does nothing while the toolkit is already started.
void initToolkit(void* moduleHandle);

// Stops VSTGUI and returns every toolkit static to its initial value. Does nothing when the
// toolkit is not started.
void shutdownToolkit();

// True between a completed initToolkit and the next shutdownToolkit.
bool toolkitReady();

// The folder that holds the module's resources, ending with a separator; empty when the
// module's path cannot be obtained.
std::string resourcesFolder(void* moduleHandle);

// resourcesFolder for a given module file path.
std::string resourcesFolderForModule(const std::string& modulePath);

// The UI family for a list of installed families: "Roboto" when it is listed exactly (same
// case, no suffix), else "Segoe UI".
std::string chooseUiFontFamily(const std::vector<std::string>& families);

} // namespace mfk::gui
