// The font part of the toolkit start: resource path and the choice of the UI font family.
#pragma once

#include <string>

namespace mfk::gui
{

class VectorViewBase
{
public:
    // Points the toolkit at resourceBasePath (when not empty) and chooses the UI family from
    // the families it can enumerate. Runs at most once until forgetFonts.
    static void ensureToolkitInitialised(const std::string& resourceBasePath);

    static bool fontsReady();
    static const std::string& fontFamily();

    // Back to the initial state ("Segoe UI", not ready); the toolkit's shutdown calls it.
    static void forgetFonts();
};

} // namespace mfk::gui
