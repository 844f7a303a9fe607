#include "framework/gui/controls/VectorCCPicker.h"

#include "framework/gui/Fonts.h"
#include "framework/gui/controls/DrawHelpers.h"
#include "framework/gui/controls/Theme.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace mfk::gui
{

using namespace VSTGUI;

namespace
{

constexpr int kMaxCC = 127;
// Vertical drag: two pixels per number.
constexpr double kNumbersPerPixel = 0.5;

struct CCName
{
    int cc;
    const char* name;
};

constexpr CCName kCCNames[] = {
    {0, "Bank Sel (MSB)"},    {1, "Mod (MSB)"},         {2, "Breath (MSB)"},
    {4, "Foot Pedal (MSB)"},  {5, "Porta (MSB)"},       {6, "Data Entry (MSB)"},
    {7, "Volume (MSB)"},      {8, "Balance (MSB)"},     {10, "Pan (MSB)"},
    {11, "Expr (MSB)"},       {12, "FX Ctrl 1 (MSB)"},  {13, "FX Ctrl 2 (MSB)"},
    {16, "GP 1 (MSB)"},       {17, "GP 2 (MSB)"},       {18, "GP 3 (MSB)"},
    {19, "GP 4 (MSB)"},       {32, "Bank Sel (LSB)"},   {33, "Mod (LSB)"},
    {34, "Breath (LSB)"},     {36, "Foot Pedal (LSB)"}, {37, "Porta (LSB)"},
    {38, "Data Entry (LSB)"}, {39, "Volume (LSB)"},     {40, "Balance (LSB)"},
    {42, "Pan (LSB)"},        {43, "Expr (LSB)"},       {44, "FX Ctrl 1 (LSB)"},
    {45, "FX Ctrl 2 (LSB)"},  {64, "Sustain"},          {65, "Portamento"},
    {66, "Sostenuto"},        {67, "Soft Pedal"},       {68, "Legato"},
    {69, "Hold 2"},           {70, "Sound Variation"},  {71, "Resonance"},
    {72, "Release Time"},     {73, "Attack Time"},      {74, "Brightness"},
    {75, "Sound Ctrl 6"},     {76, "Sound Ctrl 7"},     {77, "Sound Ctrl 8"},
    {78, "Sound Ctrl 9"},     {79, "Sound Ctrl 10"},    {80, "Gen Purpose 5"},
    {81, "Gen Purpose 6"},    {82, "Gen Purpose 7"},    {83, "Gen Purpose 8"},
    {91, "Reverb Send"},      {92, "Tremolo Depth"},    {93, "Chorus Send"},
    {94, "Celeste Depth"},    {95, "Phaser Depth"},     {96, "Data Inc"},
    {97, "Data Dec"},         {98, "NRPN (LSB)"},       {99, "NRPN (MSB)"},
    {100, "RPN (LSB)"},       {101, "RPN (MSB)"},
};

std::string numberLine(int n)
{
    return "CC " + std::to_string(n);
}

int clampCC(long long n)
{
    return static_cast<int>(std::clamp<long long>(n, 0, kMaxCC));
}

} // namespace

std::string standardCCName(int n)
{
    const auto* row = std::find_if(std::begin(kCCNames), std::end(kCCNames),
                                   [n](const CCName& r) { return r.cc == n; });
    return row != std::end(kCCNames) ? row->name : numberLine(n);
}

VectorCCPicker::VectorCCPicker(const CRect& size, IControlListener* listener, int32_t tag)
    : VectorControlBase(size, listener, tag), arcColour(Theme::orange), pointerColour(Theme::orange)
{
    setDefaultValue(0.0f);
    setValue(0.0f);
    setTitle("Target CC");
}

double VectorCCPicker::valueAreaHeight() const
{
    return 2.0 * kStripHeight;
}

int VectorCCPicker::getCC() const
{
    return clampCC(std::lround(getValue() * kMaxCC));
}

void VectorCCPicker::setCC(int n)
{
    setValue(static_cast<float>(clampCC(n)) / kMaxCC);
    invalid();
}

std::string VectorCCPicker::ccName(int n) const
{
    return nameProvider ? nameProvider(n) : standardCCName(n);
}

void VectorCCPicker::setNameProvider(std::function<std::string(int)> provider)
{
    nameProvider = std::move(provider);
    invalid();
}

void VectorCCPicker::setColour(const CColor& colour)
{
    arcColour = pointerColour = colour;
    invalid();
}

void VectorCCPicker::setPointerColour(const CColor& colour)
{
    pointerColour = colour;
    invalid();
}

void VectorCCPicker::changeCC(int n)
{
    n = clampCC(n);
    if (n == getCC())
        return;
    setValue(static_cast<float>(n) / kMaxCC);
    valueChanged();
    invalid();
}

void VectorCCPicker::draw(CDrawContext* context)
{
    beginVectorDraw(context);
    const CRect view = getViewSize();
    drawKnob(context, getControlRect(), getValue(), {arcColour, pointerColour, isFocusShown()});
    auto font = uiFont(kSmallTextSize);
    if (showTitle)
        drawText(context, title, CRect(view.left, view.top, view.right, view.top + kStripHeight),
                 kCenterText, font, Theme::textDim);
    const int n = getCC();
    const std::string first = numberLine(n);
    drawText(
        context, first,
        CRect(view.left, view.bottom - 2 * kStripHeight, view.right, view.bottom - kStripHeight),
        kCenterText, font, Theme::text);
    const std::string name = ccName(n);
    if (name != first)
        drawText(context, name,
                 CRect(view.left, view.bottom - kStripHeight, view.right, view.bottom), kCenterText,
                 font, Theme::textDim);
    setDirty(false);
}

void VectorCCPicker::onMouseDownEvent(MouseDownEvent& event)
{
    if (!event.buttonState.isLeft())
        return;
    takeFocus();
    dragging = true;
    pressY = event.mousePosition.y;
    pressCC = getCC();
    beginEdit();
    event.consumed = true;
}

void VectorCCPicker::onMouseMoveEvent(MouseMoveEvent& event)
{
    if (!dragging)
        return;
    const double steps = std::round((pressY - event.mousePosition.y) * kNumbersPerPixel);
    // Far beyond either end the sum saturates before the clamp.
    changeCC(clampCC(static_cast<long long>(std::clamp(steps, -1e6, 1e6)) + pressCC));
    event.consumed = true;
}

void VectorCCPicker::endDrag(Event& event)
{
    if (!dragging)
        return;
    dragging = false;
    endEdit();
    event.consumed = true;
}

void VectorCCPicker::onMouseUpEvent(MouseUpEvent& event)
{
    endDrag(event);
}

void VectorCCPicker::onMouseCancelEvent(MouseCancelEvent& event)
{
    endDrag(event);
}

void VectorCCPicker::onMouseWheelEvent(MouseWheelEvent& event)
{
    if (event.deltaY == 0.0)
        return;
    beginEdit();
    changeCC(getCC() + (event.deltaY > 0.0 ? 1 : -1));
    endEdit();
    event.consumed = true;
}

void VectorCCPicker::onKeyboardEvent(KeyboardEvent& event)
{
    if (event.type != EventType::KeyDown)
        return;
    int delta = 0;
    if (event.virt == VirtualKey::Up || event.virt == VirtualKey::Right)
        delta = 1;
    else if (event.virt == VirtualKey::Down || event.virt == VirtualKey::Left)
        delta = -1;
    else
        return;
    beginEdit();
    changeCC(getCC() + delta);
    endEdit();
    event.consumed = true;
}

} // namespace mfk::gui
