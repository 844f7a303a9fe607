#include "product/RegistrationsPage.h"

#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorScrollList.h"
#include "framework/gui/controls/VectorTextField.h"
#include "product/ManualEdits.h"

#include <string>

namespace vxm::barvox
{

using mfk::gui::Theme;
using mfk::gui::VectorActionButton;
using mfk::gui::VectorLabel;
using VSTGUI::CRect;

namespace
{

// The list of registrations, the built-in ones first, then a heading and the player's own.
const CRect kList(16, 56, 454, 320);
constexpr double kRowPitch = 24;
constexpr double kRowHeight = 20;
// Columns inside the list, from its left edge.
constexpr double kNameRight = 170;
constexpr double kDigitsLeft = 174, kDigitsRight = 274;
constexpr double kSetLeft[2] = {282, 332};
constexpr double kSetWidth = 44;
constexpr double kDeleteLeft = 384, kDeleteRight = 428;
constexpr size_t kOwnHeadingRow = kRegistrations.size();

constexpr double kSaveTop = 328;
constexpr double kMessageTop = 360;
constexpr double kCaptureTop = 382;
constexpr double kTransferTop = 416;
constexpr double kButtonHeight = 26;
constexpr size_t kNameLength = 60;

constexpr const char* kFileName = "registrations.txt";

double rowTop(size_t row)
{
    return kRowPitch * static_cast<double>(row);
}

VectorActionButton* button(RegistrationsPage::Frame& f, const CRect& r, const char* label,
                           std::function<void()> action)
{
    auto* b = f.add<VectorActionButton>(r);
    b->setLabel(label);
    f.addAction(b, std::move(action));
    return b;
}

std::string quoted(const std::string& name)
{
    return "\u201C" + name + "\u201D";
}

// "what (the system's words): where", from the file's "where: the system's words", so that the
// reason shows before a long path is cut short.
std::string troubleText(const std::string& what, const std::string& problem)
{
    const size_t split = problem.rfind(": ");
    if (split == std::string::npos)
        return what + ": " + problem;
    return what + " (" + problem.substr(split + 2) + "): " + problem.substr(0, split);
}

} // namespace

void RegistrationsPage::build(Frame& f, BarvoxController* c)
{
    auto* title = f.addLabel(CRect(12, 0, 424, 30), "Registrations", 15);
    title->setBold(true);
    controller = c;
    ownRows.clear();
    rowListeners.clear();
    retiredListeners.clear();
    if (!controller)
        return;
    library = std::make_unique<RegistrationLibraryFile>(RegistrationLibraryFile::defaultPath());
    const double left = kList.left;
    f.addLabel(CRect(left, 38, left + kNameRight, 52), "Sound", 12, 1);
    f.addLabel(CRect(left + kDigitsLeft, 38, left + kDigitsRight, 52), "Drawbars", 12, 1, 1);
    f.addLabel(CRect(left + kSetLeft[0], 38, left + kSetLeft[1] + kSetWidth, 52), "Set on manual",
               12, 1, 1);

    list = new mfk::gui::VectorScrollList(kList);
    f.container->addView(list);
    Frame rows = f.within(list->getContent());
    for (size_t k = 0; k < kRegistrations.size(); ++k)
    {
        const double y = rowTop(k);
        const DrawbarPositions positions = positionsOf(kRegistrations[k]);
        rows.addLabel(CRect(0, y, kNameRight, y + kRowHeight), kRegistrations[k].name, 13);
        rows.addLabel(CRect(kDigitsLeft, y, kDigitsRight, y + kRowHeight),
                      kRegistrations[k].drawbars, 14, 0, 1)
            ->setColour(Theme::accent);
        for (int m = 0; m < 2; ++m)
            setButtons[k][m] =
                button(rows, CRect(kSetLeft[m], y, kSetLeft[m] + kSetWidth, y + kRowHeight),
                       m == 0 ? "A" : "B", [c, m, positions] { setManual(*c, m, positions); });
    }
    const double heading = rowTop(kOwnHeadingRow);
    ownHeading = rows.addLabel(CRect(0, heading, list->getContentWidth(), heading + kRowHeight),
                               std::string("Your own, in ") + kFileName, 12, 1);
    ownHeading->setShortened(true);

    name = f.add<mfk::gui::VectorTextField>(CRect(16, kSaveTop, 232, kSaveTop + kButtonHeight));
    name->setPlaceholder("Name of your own");
    name->setMaxLength(kNameLength);
    f.addAction(name, {});
    saveButtons[0] = button(f, CRect(240, kSaveTop, 342, kSaveTop + kButtonHeight), "Save A",
                            [this] { saveManual(0); });
    saveButtons[1] = button(f, CRect(348, kSaveTop, 450, kSaveTop + kButtonHeight), "Save B",
                            [this] { saveManual(1); });
    message = f.addLabel(CRect(16, kMessageTop, 454, kMessageTop + 16), "", 12);
    message->setShortened(true);

    captureButtons[0] = button(f, CRect(16, kCaptureTop, 152, kCaptureTop + kButtonHeight),
                               "Capture \u2192 A", [this] { capture(0); });
    captureButtons[1] = button(f, CRect(160, kCaptureTop, 296, kCaptureTop + kButtonHeight),
                               "Capture \u2192 B", [this] { capture(1); });
    organ = f.addLabel(CRect(306, kCaptureTop, 454, kCaptureTop + kButtonHeight), "", 12, 1);

    const double y = kTransferTop;
    const auto transfer = [&](double l, const char* label, std::function<void()> action)
    { return button(f, CRect(l, y, l + 136, y + 26), label, std::move(action)); };
    copyAToB = transfer(16, "Copy A \u2192 B", [c] { copyManual(*c, 0); });
    copyBToA = transfer(160, "Copy B \u2192 A", [c] { copyManual(*c, 1); });
    swap = transfer(304, "Swap A \u2194 B", [c] { swapManuals(*c); });

    rebuildOwnRows();
    markHeld();
    const auto follow = [this]
    {
        refreshLibrary();
        controller->askOrganStatus();
        organ->setText("Organ: " + organText(controller->organStatus()));
        markHeld();
    };
    f.onShow(follow);
    f.onPollWhileShown(follow);
    f.onPoll([this] { retiredListeners.clear(); });
}

void RegistrationsPage::refreshLibrary()
{
    if (!library || !library->refresh())
        return;
    rebuildOwnRows();
    sayFileState();
}

void RegistrationsPage::rebuildOwnRows()
{
    VSTGUI::CViewContainer* content = list->getContent();
    // The player's rows are the views after the heading.
    while (content->getNbViews() > 0)
    {
        VSTGUI::CView* last = content->getView(content->getNbViews() - 1);
        if (last == ownHeading)
            break;
        content->removeView(last);
    }
    ownRows.clear();
    for (auto& l : rowListeners)
        retiredListeners.push_back(std::move(l));
    rowListeners.clear();

    const std::vector<OwnRegistration> own = library->library().registrations();
    const auto listener = [this](std::function<void()> action)
    {
        rowListeners.push_back(std::make_unique<mfk::gui::ActionListener>(std::move(action)));
        return rowListeners.back().get();
    };
    const auto label = [&](const CRect& r, const std::string& s, float size, int align)
    {
        auto* l = new VectorLabel(r, s);
        l->setFontSize(size);
        l->setAlign(align);
        content->addView(l);
        return l;
    };
    const auto rowButton = [&](const CRect& r, const char* caption, std::function<void()> action)
    {
        auto* b = new VectorActionButton(r, listener(std::move(action)), -1);
        b->setLabel(caption);
        content->addView(b);
        return b;
    };
    size_t rowIndex = kOwnHeadingRow + 1;
    if (own.empty())
    {
        const double y = rowTop(rowIndex++);
        label(CRect(0, y, list->getContentWidth(), y + kRowHeight),
              "None yet: type a name below, then save manual A or B", 12, 0)
            ->setTone(1);
    }
    BarvoxController* c = controller;
    for (const OwnRegistration& r : own)
    {
        const double y = rowTop(rowIndex++);
        OwnRow row;
        row.registration = r;
        row.name = label(CRect(0, y, kNameRight, y + kRowHeight), r.name, 13, 0);
        row.name->setShortened(true);
        label(CRect(kDigitsLeft, y, kDigitsRight, y + kRowHeight), registrationText(r.positions),
              14, 1)
            ->setColour(Theme::accent);
        for (int m = 0; m < 2; ++m)
        {
            const DrawbarPositions p = r.positions;
            row.set[m] = rowButton(CRect(kSetLeft[m], y, kSetLeft[m] + kSetWidth, y + kRowHeight),
                                   m == 0 ? "A" : "B", [c, m, p] { setManual(*c, m, p); });
        }
        row.remove = rowButton(CRect(kDeleteLeft, y, kDeleteRight, y + kRowHeight), "Delete",
                               [this, r] { deleteOwn(r); });
        row.remove->setFont(12, false, Theme::textDim);
        ownRows.push_back(row);
    }
    list->setContentHeight(rowTop(rowIndex) - (kRowPitch - kRowHeight));
    markHeld();
}

void RegistrationsPage::markHeld()
{
    if (!controller)
        return;
    const DrawbarPositions held[2] = {manualPositions(*controller, 0),
                                      manualPositions(*controller, 1)};
    for (size_t k = 0; k < kRegistrations.size(); ++k)
        for (int m = 0; m < 2; ++m)
            mfk::gui::showChosen(setButtons[k][m], held[m] == positionsOf(kRegistrations[k]));
    for (const OwnRow& row : ownRows)
        for (int m = 0; m < 2; ++m)
            mfk::gui::showChosen(row.set[m], held[m] == row.registration.positions);
}

void RegistrationsPage::say(const std::string& s, bool trouble)
{
    message->setText(s);
    const VSTGUI::CColor colour = trouble ? Theme::orange : Theme::textDim;
    if (message->getTextColour() != colour)
        message->setColour(colour);
}

void RegistrationsPage::sayFileState()
{
    if (!library->readable())
        say(troubleText("Cannot read your registrations, the file is left as it is",
                        library->problem()),
            true);
    else
        say(damagedText(library->library().damagedLines()),
            !library->library().damagedLines().empty());
}

void RegistrationsPage::saveManual(int manual)
{
    if (!controller || !library || manual < 0 || manual > 1)
        return;
    const std::string typed = trimmedName(name->getString());
    if (typed.empty())
    {
        say("Type a name first, then save the manual under it", true);
        return;
    }
    const OwnRegistration r{typed, manualPositions(*controller, manual)};
    bool replaced = false;
    if (!library->save(r, replaced))
    {
        say(troubleText("Not saved", library->problem()), true);
        return;
    }
    rebuildOwnRows();
    name->setString("");
    for (const OwnRow& row : ownRows)
        if (row.registration == r)
            list->scrollToShow(row.name->getViewSize());
    say((replaced ? "Replaced " : "Saved ") + quoted(typed) + ": " + registrationText(r.positions) +
            " from manual " + (manual == 0 ? "A" : "B"),
        false);
}

void RegistrationsPage::deleteOwn(const OwnRegistration& r)
{
    if (!library)
        return;
    if (!library->remove(r))
    {
        say(troubleText("Not deleted", library->problem()), true);
        rebuildOwnRows();
        return;
    }
    rebuildOwnRows();
    say("Deleted " + quoted(r.name) + " (" + registrationText(r.positions) + ")", false);
}

void RegistrationsPage::capture(int manual)
{
    if (!controller || manual < 0 || manual > 1)
        return;
    controller->askOrganStatus();
    const OrganStatus& status = controller->organStatus();
    DrawbarPositions p{};
    bool any = false, changes = false;
    const DrawbarPositions current = manualPositions(*controller, manual);
    for (size_t j = 0; j < p.size(); ++j)
    {
        p[j] = status.positions[j];
        any = any || p[j] >= 0;
        changes = changes || (p[j] >= 0 && p[j] != current[j]);
    }
    if (!any)
    {
        say("The organ has had no drawbars yet: nothing to capture", false);
        return;
    }
    if (changes)
    {
        // The host takes the drawbars that change as one step.
        controller->startGroupEdit();
        setManual(*controller, manual, p);
        controller->finishGroupEdit();
    }
    say("Captured " + organText(status) + " on manual " + (manual == 0 ? "A" : "B"), false);
}

std::string RegistrationsPage::damagedText(const std::vector<size_t>& lines)
{
    if (lines.empty())
        return {};
    const std::string of = std::string(" of ") + kFileName;
    if (lines.size() == 1)
        return "Line " + std::to_string(lines[0]) + of +
               " is no registration: it stays in the file";
    constexpr size_t kNamed = 5;
    const size_t named = std::min(lines.size(), kNamed);
    std::string out = "Lines ";
    for (size_t i = 0; i < named; ++i)
    {
        if (i > 0)
            out += i + 1 == named && lines.size() <= kNamed ? " and " : ", ";
        out += std::to_string(lines[i]);
    }
    if (lines.size() > kNamed)
        out += " and " + std::to_string(lines.size() - kNamed) + " more";
    return out + of + " are no registrations: they stay in the file";
}

std::string RegistrationsPage::organText(const OrganStatus& status)
{
    std::string out;
    for (size_t j = 0; j < status.positions.size(); ++j)
    {
        if (j == 2 || j == 6)
            out += ' ';
        out += status.positions[j] < 0
                   ? std::string("\u2013")
                   : std::string(1, static_cast<char>('0' + status.positions[j]));
    }
    return out;
}

} // namespace vxm::barvox
