#include "product/RegistrationsPage.h"

#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "product/ManualEdits.h"

#include <string>

namespace vxm::barvox
{

using mfk::gui::Theme;
using mfk::gui::VectorActionButton;
using VSTGUI::CRect;

namespace
{

constexpr double kFirstRow = 58;
constexpr double kRowPitch = 24;
constexpr double kRowHeight = 20;
// Left edges of the two set buttons, 48 wide.
constexpr double kSetLeft[2] = {336, 392};
constexpr double kSetWidth = 48;

mfk::gui::VectorLabel* text(RegistrationsPage::Frame& f, const CRect& r, const char* s, float size,
                            int align)
{
    auto* l = f.addLabel(r);
    l->setText(s);
    l->setFontSize(size);
    l->setAlign(align);
    return l;
}

VectorActionButton* button(RegistrationsPage::Frame& f, const CRect& r, const char* label,
                           std::function<void()> action)
{
    auto* b = f.add<VectorActionButton>(r);
    b->setLabel(label);
    f.addAction(b, std::move(action));
    return b;
}

} // namespace

void RegistrationsPage::build(Frame& f, BarvoxController* controller)
{
    auto* title = text(f, CRect(12, 0, 424, 30), "Registrations", 15, 0);
    title->setBold(true);
    if (!controller)
        return;
    BarvoxController* c = controller;
    text(f, CRect(16, 38, 196, 52), "Sound", 12, 0)->setTone(1);
    text(f, CRect(200, 38, 320, 52), "Drawbars", 12, 1)->setTone(1);
    text(f, CRect(kSetLeft[0], 38, kSetLeft[1] + kSetWidth, 52), "Set on manual", 12, 1)
        ->setTone(1);

    for (size_t k = 0; k < kRegistrations.size(); ++k)
    {
        const double y = kFirstRow + kRowPitch * static_cast<double>(k);
        const DrawbarPositions positions = positionsOf(kRegistrations[k]);
        text(f, CRect(16, y, 196, y + kRowHeight), kRegistrations[k].name, 13, 0);
        text(f, CRect(200, y, 320, y + kRowHeight), kRegistrations[k].drawbars, 14, 1)
            ->setColour(Theme::accent);
        for (int m = 0; m < 2; ++m)
            setButtons[k][m] =
                button(f, CRect(kSetLeft[m], y, kSetLeft[m] + kSetWidth, y + kRowHeight),
                       m == 0 ? "A" : "B", [c, m, positions] { setManual(*c, m, positions); });
    }

    const double y = kFirstRow + kRowPitch * static_cast<double>(kRegistrations.size()) + 18;
    const auto transfer = [&](double left, const char* label, std::function<void()> action)
    { return button(f, CRect(left, y, left + 136, y + 26), label, std::move(action)); };
    copyAToB = transfer(16, "Copy A \u2192 B", [c] { copyManual(*c, 0); });
    copyBToA = transfer(160, "Copy B \u2192 A", [c] { copyManual(*c, 1); });
    swap = transfer(304, "Swap A \u2194 B", [c] { swapManuals(*c); });

    // The set button of the registration a manual holds is drawn as chosen, from the start.
    auto markHeld = [this, c]
    {
        const DrawbarPositions held[2] = {manualPositions(*c, 0), manualPositions(*c, 1)};
        for (size_t k = 0; k < kRegistrations.size(); ++k)
            for (int m = 0; m < 2; ++m)
                mfk::gui::showChosen(setButtons[k][m], held[m] == positionsOf(kRegistrations[k]));
    };
    markHeld();
    f.onPoll(markHeld);
}

} // namespace vxm::barvox
