// The font descriptions every control draws with; they follow the family the toolkit chose.
#pragma once

#include "vstgui/lib/cfont.h"

#include <string>

namespace mfk::gui
{

// Each call makes a new description; the returned pointer holds its only reference.
VSTGUI::SharedPointer<VSTGUI::CFontDesc> uiFont(double size);
VSTGUI::SharedPointer<VSTGUI::CFontDesc> uiBoldFont(double size);
// Always "Consolas", whatever the UI family.
VSTGUI::SharedPointer<VSTGUI::CFontDesc> monoFont(double size);

// "Roboto" when the toolkit found it, else "Segoe UI".
const std::string& uiFontFamily();

} // namespace mfk::gui
