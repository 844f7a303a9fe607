// The toolkit's fixed colours and the layout constants its controls share.
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/vstguifwd.h"

namespace mfk::gui
{

struct Theme
{
    static constexpr VSTGUI::CColor text{237, 238, 240, 255};
    static constexpr VSTGUI::CColor textDim{164, 168, 176, 255};
    static constexpr VSTGUI::CColor accent{74, 168, 255, 255};
    static constexpr VSTGUI::CColor border{90, 96, 104, 255};
    static constexpr VSTGUI::CColor borderHover{138, 144, 152, 255};
    static constexpr VSTGUI::CColor buttonFill{54, 58, 67, 255};
    static constexpr VSTGUI::CColor buttonFillHover{63, 67, 80, 255};
    static constexpr VSTGUI::CColor buttonFillPressed{38, 41, 48, 255};
    static constexpr VSTGUI::CColor primaryFill{79, 209, 139, 255};
    static constexpr VSTGUI::CColor primaryFillHover{111, 221, 163, 255};
    static constexpr VSTGUI::CColor primaryFillPressed{62, 184, 119, 255};
    static constexpr VSTGUI::CColor primaryText{15, 26, 20, 255};
    static constexpr VSTGUI::CColor track{58, 62, 70, 255};
    static constexpr VSTGUI::CColor knobBody{46, 49, 56, 255};
    static constexpr VSTGUI::CColor orange{255, 179, 71, 255};
    static constexpr VSTGUI::CColor background{30, 32, 36, 255};
};

// Height of the title strip and of the value strip of a control.
constexpr VSTGUI::CCoord kStripHeight = 18.0;
constexpr VSTGUI::CCoord kFocusRingWidth = 1.5;
constexpr VSTGUI::CCoord kOutlineWidth = 1.0;
// Labels, value texts, buttons and number fields.
constexpr double kTextSize = 13.0;
// Titles and value texts of sliders and the CC picker.
constexpr double kSmallTextSize = 11.0;

} // namespace mfk::gui
