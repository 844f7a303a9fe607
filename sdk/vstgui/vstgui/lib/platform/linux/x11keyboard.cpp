// Key translation. The state is rebuilt from each event's modifier bits rather than tracked
// through XKB events, which an embedded window does not reliably receive.
#include "x11keyboard.h"

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

namespace VSTGUI
{
namespace X11
{
namespace
{

struct KeysymEntry
{
    uint32_t keysym;
    VirtualKey virt;
};

constexpr KeysymEntry kKeysyms[] = {
    {XKB_KEY_BackSpace, VirtualKey::Back},
    {XKB_KEY_Tab, VirtualKey::Tab},
    {XKB_KEY_ISO_Left_Tab, VirtualKey::Tab},
    {XKB_KEY_Clear, VirtualKey::Clear},
    {XKB_KEY_Return, VirtualKey::Return},
    {XKB_KEY_Pause, VirtualKey::Pause},
    {XKB_KEY_Escape, VirtualKey::Escape},
    {XKB_KEY_space, VirtualKey::Space},
    {XKB_KEY_End, VirtualKey::End},
    {XKB_KEY_Home, VirtualKey::Home},
    {XKB_KEY_Left, VirtualKey::Left},
    {XKB_KEY_Up, VirtualKey::Up},
    {XKB_KEY_Right, VirtualKey::Right},
    {XKB_KEY_Down, VirtualKey::Down},
    {XKB_KEY_Page_Up, VirtualKey::PageUp},
    {XKB_KEY_Page_Down, VirtualKey::PageDown},
    {XKB_KEY_Select, VirtualKey::Select},
    {XKB_KEY_Print, VirtualKey::Print},
    {XKB_KEY_KP_Enter, VirtualKey::Enter},
    {XKB_KEY_Insert, VirtualKey::Insert},
    {XKB_KEY_Delete, VirtualKey::Delete},
    {XKB_KEY_Help, VirtualKey::Help},
    {XKB_KEY_KP_0, VirtualKey::NumPad0},
    {XKB_KEY_KP_1, VirtualKey::NumPad1},
    {XKB_KEY_KP_2, VirtualKey::NumPad2},
    {XKB_KEY_KP_3, VirtualKey::NumPad3},
    {XKB_KEY_KP_4, VirtualKey::NumPad4},
    {XKB_KEY_KP_5, VirtualKey::NumPad5},
    {XKB_KEY_KP_6, VirtualKey::NumPad6},
    {XKB_KEY_KP_7, VirtualKey::NumPad7},
    {XKB_KEY_KP_8, VirtualKey::NumPad8},
    {XKB_KEY_KP_9, VirtualKey::NumPad9},
    {XKB_KEY_KP_Multiply, VirtualKey::Multiply},
    {XKB_KEY_KP_Add, VirtualKey::Add},
    {XKB_KEY_KP_Separator, VirtualKey::Separator},
    {XKB_KEY_KP_Subtract, VirtualKey::Subtract},
    {XKB_KEY_KP_Decimal, VirtualKey::Decimal},
    {XKB_KEY_KP_Divide, VirtualKey::Divide},
    {XKB_KEY_KP_Equal, VirtualKey::Equals},
    {XKB_KEY_KP_Home, VirtualKey::Home},
    {XKB_KEY_KP_End, VirtualKey::End},
    {XKB_KEY_KP_Left, VirtualKey::Left},
    {XKB_KEY_KP_Up, VirtualKey::Up},
    {XKB_KEY_KP_Right, VirtualKey::Right},
    {XKB_KEY_KP_Down, VirtualKey::Down},
    {XKB_KEY_KP_Page_Up, VirtualKey::PageUp},
    {XKB_KEY_KP_Page_Down, VirtualKey::PageDown},
    {XKB_KEY_KP_Insert, VirtualKey::Insert},
    {XKB_KEY_KP_Delete, VirtualKey::Delete},
    {XKB_KEY_F1, VirtualKey::F1},
    {XKB_KEY_F2, VirtualKey::F2},
    {XKB_KEY_F3, VirtualKey::F3},
    {XKB_KEY_F4, VirtualKey::F4},
    {XKB_KEY_F5, VirtualKey::F5},
    {XKB_KEY_F6, VirtualKey::F6},
    {XKB_KEY_F7, VirtualKey::F7},
    {XKB_KEY_F8, VirtualKey::F8},
    {XKB_KEY_F9, VirtualKey::F9},
    {XKB_KEY_F10, VirtualKey::F10},
    {XKB_KEY_F11, VirtualKey::F11},
    {XKB_KEY_F12, VirtualKey::F12},
    {XKB_KEY_Num_Lock, VirtualKey::NumLock},
    {XKB_KEY_Scroll_Lock, VirtualKey::Scroll},
    {XKB_KEY_Shift_L, VirtualKey::ShiftModifier},
    {XKB_KEY_Shift_R, VirtualKey::ShiftModifier},
    {XKB_KEY_Control_L, VirtualKey::ControlModifier},
    {XKB_KEY_Control_R, VirtualKey::ControlModifier},
    {XKB_KEY_Alt_L, VirtualKey::AltModifier},
    {XKB_KEY_Alt_R, VirtualKey::AltModifier},
};

// Core modifier bits of a key or button event.
constexpr uint16_t kShiftMask = XCB_MOD_MASK_SHIFT;
constexpr uint16_t kControlMask = XCB_MOD_MASK_CONTROL;
constexpr uint16_t kAltMask = XCB_MOD_MASK_1;
constexpr uint16_t kSuperMask = XCB_MOD_MASK_4;
constexpr uint16_t kAllModifierMasks = 0xff;

} // namespace

void Keyboard::attach(xcb_connection_t* c)
{
    detach();
    connection = c;
    reload();
}

void Keyboard::detach() noexcept
{
    if (state)
        xkb_state_unref(state);
    if (keymap)
        xkb_keymap_unref(keymap);
    if (context)
        xkb_context_unref(context);
    state = nullptr;
    keymap = nullptr;
    context = nullptr;
}

void Keyboard::reload()
{
    if (!connection)
        return;
    xcb_connection_t* c = connection;
    detach();
    connection = c;
    if (!xkb_x11_setup_xkb_extension(
            c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    int32_t device = xkb_x11_get_core_keyboard_device_id(c);
    if (device < 0)
        return;
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return;
    keymap = xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap)
        state = xkb_state_new(keymap);
    if (!state)
    {
        xcb_connection_t* keep = connection;
        detach();
        connection = keep;
    }
}

Modifiers Keyboard::modifiersOf(uint16_t state)
{
    Modifiers modifiers;
    if (state & kShiftMask)
        modifiers.add(ModifierKey::Shift);
    if (state & kControlMask)
        modifiers.add(ModifierKey::Control);
    if (state & kAltMask)
        modifiers.add(ModifierKey::Alt);
    if (state & kSuperMask)
        modifiers.add(ModifierKey::Super);
    return modifiers;
}

VirtualKey Keyboard::virtualKeyOf(uint32_t keysym)
{
    for (const KeysymEntry& entry : kKeysyms)
        if (entry.keysym == keysym)
            return entry.virt;
    return VirtualKey::None;
}

TranslatedKey Keyboard::translate(uint8_t keycode, uint16_t eventState) const
{
    TranslatedKey key;
    key.modifiers = modifiersOf(eventState);
    if (!state)
        return key;
    // Bits 13 and 14 of the state carry the XKB group. Control is left out so that Ctrl+A
    // still reports 'a' (with the Control modifier) instead of a control character.
    xkb_state_update_mask(state, eventState & kAllModifierMasks & ~kControlMask, 0, 0, 0, 0,
                          (eventState >> 13) & 0x3);
    xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, keycode);
    key.virt = virtualKeyOf(keysym);
    uint32_t utf32 = xkb_state_key_get_utf32(state, keycode);
    // Control characters (Return, Escape, Back, Delete...) are carried by virt alone.
    if (utf32 >= 0x20 && utf32 != 0x7f)
        key.character = static_cast<char32_t>(utf32);
    return key;
}

} // namespace X11
} // namespace VSTGUI
