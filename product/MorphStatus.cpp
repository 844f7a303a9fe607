#include "product/MorphStatus.h"

#include "framework/gui/controls/VectorLabel.h"
#include "product/BarvoxSettings.h"
#include "product/RegistrationsPage.h"

namespace vxm::barvox
{

void MorphStatus::build(Frame& f, BarvoxController* controller)
{
    // Between the title and the menu button, which keep their places.
    label = f.addLabel(VSTGUI::CRect(120, 0, 428, 30));
    label->setFontSize(12);
    label->setTone(1);
    label->setAlign(2);
    if (!controller)
        return;
    BarvoxController* c = controller;
    const auto show = [this, c]
    { label->setText(text(c->organStatus(), c->getSetting(kSettingOrganChannel))); };
    show();
    f.onPollWhileShown(
        [c, show]
        {
            c->askOrganStatus();
            show();
        });
}

std::string MorphStatus::text(const OrganStatus& status, int organChannel)
{
    const std::string morph = status.morph < 0 ? "\u2013" : std::to_string(status.morph);
    const std::string channel =
        organChannel == 1 ? std::string() : "Channel " + std::to_string(organChannel) + " \u00B7 ";
    return channel + "Morph " + morph + " \u00B7 " + RegistrationsPage::organText(status);
}

} // namespace vxm::barvox
