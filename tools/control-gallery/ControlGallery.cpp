// control-gallery: every vector control in its main states on one labelled sheet, written as
// PNG at 100 % and at 200 %, so the whole toolkit can be seen at a glance.
//
//   control-gallery <output folder>
//
// Writes control-gallery-100.png and control-gallery-200.png; exits non-zero when a sheet
// cannot be rendered or written.
#include "framework/gui/Toolkit.h"
#include "framework/gui/controls/HamburgerButton.h"
#include "framework/gui/controls/PageCloseButton.h"
#include "framework/gui/controls/Theme.h"
#include "framework/gui/controls/VectorActionButton.h"
#include "framework/gui/controls/VectorCCPicker.h"
#include "framework/gui/controls/VectorLabel.h"
#include "framework/gui/controls/VectorNumberField.h"
#include "framework/gui/controls/VectorScrollList.h"
#include "framework/gui/controls/VectorTextField.h"
#include "framework/gui/controls/VectorVSlider.h"
#include "framework/gui/controls/VectorValueText.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/offscreen.h"

#include <cstdio>
#include <string>

using namespace VSTGUI;
using namespace mfk::gui;

namespace
{

constexpr double kWidth = 760;
constexpr double kHeight = 860;
constexpr double kCell = 92;
constexpr double kLeft = 16;

class Sheet
{
public:
    explicit Sheet(CFrame* frame) : frame(frame) {}

    void heading(double y, const std::string& text)
    {
        auto* label = add(new VectorLabel(CRect(kLeft, y, kWidth - kLeft, y + 20), text));
        label->setBold(true);
        label->setFontSize(14);
    }
    // The caption under a cell of the given column, centred on it.
    void caption(int column, double y, const std::string& text)
    {
        const double x = kLeft + column * kCell;
        auto* label = add(new VectorLabel(CRect(x, y, x + kCell, y + 16), text));
        label->setTone(1);
        label->setAlign(1);
        label->setFontSize(11);
    }
    // A rectangle of width x height centred in a column, its top at y.
    CRect in(int column, double y, double width, double height) const
    {
        const double x = kLeft + column * kCell + (kCell - width) / 2;
        return CRect(x, y, x + width, y + height);
    }
    template <class T> T* add(T* view)
    {
        frame->addView(view);
        return view;
    }

private:
    CFrame* frame;
};

const char* const kStateNames[] = {"rest", "hover", "pressed", "focused"};

// A state as the button draws it: forced for hover and pressed, highlighted for focus.
void showState(VectorActionButton* button, int index)
{
    if (index == 1)
        button->setForcedState(VectorActionButton::Hover);
    else if (index == 2)
        button->setForcedState(VectorActionButton::Pressed);
    else if (index == 3)
        button->setFocusHighlight(true);
}

void buildButtons(Sheet& sheet, double y)
{
    sheet.heading(y, "Push buttons: secondary and primary");
    for (int i = 0; i < 8; ++i)
    {
        auto* button = sheet.add(new VectorActionButton(sheet.in(i, y + 28, 80, 30), nullptr, -1));
        button->setLabel(i < 4 ? "Settings" : "Apply");
        button->setStyle(i < 4 ? VectorActionButton::Secondary : VectorActionButton::Primary);
        showState(button, i % 4);
        sheet.caption(i, y + 64, kStateNames[i % 4]);
    }
}

void buildSmallButtons(Sheet& sheet, double y)
{
    sheet.heading(y, "Menu button and page-close button");
    for (int i = 0; i < 4; ++i)
    {
        auto* menu = sheet.add(new HamburgerButton(sheet.in(i, y + 28, 36, 36), nullptr, -1));
        showState(menu, i);
        sheet.caption(i, y + 70, kStateNames[i]);
        auto* close = sheet.add(new PageCloseButton(sheet.in(i + 4, y + 37, 18, 18), nullptr, -1));
        showState(close, i);
        sheet.caption(i + 4, y + 70, kStateNames[i]);
    }
}

void buildSliders(Sheet& sheet, double y)
{
    sheet.heading(y, "Vertical sliders: from the bottom, from the top (drawbar), focused");
    const float values[] = {0.0f, 0.5f, 1.0f};
    for (int i = 0; i < 7; ++i)
    {
        auto* slider = sheet.add(new VectorVSlider(sheet.in(i, y + 26, 40, 200), nullptr, -1));
        slider->setShowTitle(true);
        slider->setShowValue(true);
        const bool fromTop = i >= 3;
        if (fromTop)
        {
            // Drawbar style: eight steps, value growing downwards, a drawbar colour.
            slider->setFillDirection(VectorVSlider::FromTop);
            slider->setStepCount(8);
            slider->setTitle("8'");
            slider->setFillColour(CColor(235, 235, 230, 255));
            slider->setThumbColour(CColor(235, 235, 230, 255));
        }
        else
        {
            slider->setTitle("Level");
            slider->setDisplayRange(0, 100);
            slider->setUnit("%");
        }
        slider->setValue(i == 6 ? 0.625f : values[i % 3]);
        if (i == 6)
            slider->setFocusHighlight(true);
        const std::string name =
            i == 6 ? "focused"
                   : (fromTop ? "top " : "bottom ") + std::string(i % 3 == 0   ? "0"
                                                                  : i % 3 == 1 ? "0.5"
                                                                               : "1");
        sheet.caption(i, y + 230, name);
    }
}

void buildFieldsAndPickers(Sheet& sheet, double y, VectorNumberField*& editing)
{
    sheet.heading(y, "Number fields and CC pickers");
    for (int i = 0; i < 2; ++i)
    {
        auto* field = sheet.add(new VectorNumberField(sheet.in(i, y + 40, 64, 26), nullptr, -1));
        field->setFontSize(14);
        field->setRange(0, 127);
        field->setValue(i == 0 ? 64.0f / 127.0f : 22.0f / 127.0f);
        sheet.caption(i, y + 74, i == 0 ? "idle" : "editing");
        if (i == 1)
            editing = field;
    }
    const int numbers[] = {1, 22, 64};
    for (int i = 0; i < 3; ++i)
    {
        auto* picker = sheet.add(new VectorCCPicker(sheet.in(i + 2, y + 26, 80, 138), nullptr, -1));
        picker->setShowTitle(i == 2);
        picker->setStepCount(127);
        picker->setCC(numbers[i]);
        if (i == 2)
            picker->setFocusHighlight(true);
        sheet.caption(i + 2, y + 166,
                      i == 2 ? "title, focused" : "CC " + std::to_string(numbers[i]));
    }
}

void buildTexts(Sheet& sheet, double y)
{
    const double x = kLeft + 5 * kCell;
    auto line = [&](double top, const std::string& text)
    { return sheet.add(new VectorLabel(CRect(x, top, kWidth - kLeft, top + 18), text)); };
    line(y + 26, "Label, primary text");
    line(y + 46, "Label, dim tone")->setTone(1);
    line(y + 66, "Label, custom colour")->setColour(Theme::orange);
    line(y + 86, "Label, bold")->setBold(true);
    auto* right = line(y + 106, "right aligned");
    right->setAlign(2);
    auto* value =
        sheet.add(new VectorValueText(CRect(x, y + 126, kWidth - kLeft, y + 144), nullptr, -1));
    value->setAlign(kLeftText);
    value->setValue(0.5f);
    auto* formatted =
        sheet.add(new VectorValueText(CRect(x, y + 146, kWidth - kLeft, y + 164), nullptr, -1));
    formatted->setAlign(kLeftText);
    formatted->setFormatter([](double v)
                            { return "formatted: " + std::to_string(int(v * 100)) + " %"; });
    formatted->setValue(0.75f);
}

void buildTextFieldsAndLists(Sheet& sheet, double y)
{
    sheet.heading(y, "Text fields, marked number fields and a scroll list");
    const double x = kLeft;
    auto* empty = sheet.add(new VectorTextField(CRect(x, y + 30, x + 170, y + 56), nullptr, -1));
    empty->setPlaceholder("placeholder");
    auto* filled = sheet.add(new VectorTextField(CRect(x, y + 80, x + 170, y + 106), nullptr, -1));
    filled->setString("K\u00E4se, typed");
    sheet.caption(0, y + 58, "empty");
    sheet.caption(0, y + 108, "with text");
    const char* names[] = {"special value", "coloured", "highlighted"};
    for (int i = 0; i < 3; ++i)
    {
        auto* field =
            sheet.add(new VectorNumberField(sheet.in(i + 2, y + 40, 64, 26), nullptr, -1));
        field->setFontSize(14);
        field->setRange(-1, 127);
        field->setSpecialValue(-1, "Organ");
        field->setValue(field->normalisedFromInt(i == 0 ? -1 : 123));
        if (i == 1)
            field->setTextColour(Theme::orange);
        field->setFocusHighlight(i == 2);
        sheet.caption(i + 2, y + 74, names[i]);
    }
    const double left = kLeft + 5 * kCell;
    auto* list = sheet.add(new VectorScrollList(CRect(left, y + 30, kWidth - kLeft, y + 150)));
    for (int row = 0; row < 12; ++row)
    {
        const double top = 24.0 * row;
        list->getContent()->addView(
            new VectorLabel(CRect(0, top, 120, top + 20), "Row " + std::to_string(row + 1)));
        auto* b = new VectorActionButton(CRect(130, top, 180, top + 20), nullptr, -1);
        b->setLabel("A");
        list->getContent()->addView(b);
    }
    list->setContentHeight(24.0 * 12 - 4);
    list->setScrollOffset(40);
    auto* label = sheet.add(
        new VectorLabel(CRect(left, y + 154, kWidth - kLeft, y + 170),
                        "scrolled by 40 of " + std::to_string(int(list->getMaxScrollOffset()))));
    label->setTone(1);
    label->setFontSize(11);
}

bool writeSheet(Offscreen::OffscreenFrame& offscreen, const std::string& path, int& width)
{
    if (!offscreen.render() || !offscreen.writePNG(path))
    {
        std::fprintf(stderr, "control-gallery: cannot write %s\n", path.c_str());
        return false;
    }
    width = offscreen.width();
    std::printf("%s (%d x %d)\n", path.c_str(), offscreen.width(), offscreen.height());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: control-gallery <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    initToolkit(nullptr);
    bool ok = true;
    {
        auto frame = makeOwned<CFrame>(CRect(0, 0, kWidth, kHeight), nullptr);
        frame->setBackgroundColor(Theme::background);
        Offscreen::OffscreenFrame offscreen(frame);
        Sheet sheet(frame);
        VectorNumberField* editing = nullptr;
        buildButtons(sheet, 12);
        buildSmallButtons(sheet, 104);
        buildSliders(sheet, 200);
        buildFieldsAndPickers(sheet, 460, editing);
        buildTexts(sheet, 460);
        buildTextFieldsAndLists(sheet, 660);
        // Open after every view is in place, so nothing closes it again.
        editing->beginTextEdit();
        ok = ok && editing->isTextEditOpen();

        int width100 = 0;
        int width200 = 0;
        ok = ok && writeSheet(offscreen, folder + "/control-gallery-100.png", width100);
        frame->setZoom(2.0);
        ok = ok && writeSheet(offscreen, folder + "/control-gallery-200.png", width200);
        ok = ok && width200 == 2 * width100;
    }
    shutdownToolkit();
    return ok ? 0 : 1;
}
