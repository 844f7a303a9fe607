// Key translation against the X server's own keymap: keycode and modifier state in, VSTGUI key,
// character and modifiers out.
#include "XServer.h"

#include "vstgui/lib/platform/linux/x11keyboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace
{

using namespace VSTGUI;
using mfk::test::XServer;

struct KeyCase
{
    const char* name;
    uint32_t keysym;
    uint16_t state;
    VirtualKey virt;
    char32_t character;
    Modifiers modifiers;
};

Modifiers mods(std::initializer_list<ModifierKey> keys)
{
    Modifiers m;
    for (auto k : keys)
        m.add(k);
    return m;
}

TEST(X11Keyboard, KeycodesTranslateToVirtualKeysCharactersAndModifiers)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY is unset)";
    XServer server;
    ASSERT_TRUE(server.ok());
    X11::Keyboard keyboard;
    keyboard.attach(server.xcb());

    constexpr uint16_t shift = XCB_MOD_MASK_SHIFT, control = XCB_MOD_MASK_CONTROL,
                       alt = XCB_MOD_MASK_1, super = XCB_MOD_MASK_4;
    const KeyCase cases[] = {
        {"a", XKB_KEY_a, 0, VirtualKey::None, U'a', {}},
        {"shift a", XKB_KEY_a, shift, VirtualKey::None, U'A', mods({ModifierKey::Shift})},
        {"control a keeps its letter", XKB_KEY_a, control, VirtualKey::None, U'a',
         mods({ModifierKey::Control})},
        {"alt super 1", XKB_KEY_1, alt | super, VirtualKey::None, U'1',
         mods({ModifierKey::Alt, ModifierKey::Super})},
        {"space types a space", XKB_KEY_space, 0, VirtualKey::Space, U' ', {}},
        {"return", XKB_KEY_Return, 0, VirtualKey::Return, 0, {}},
        {"escape", XKB_KEY_Escape, 0, VirtualKey::Escape, 0, {}},
        {"backspace", XKB_KEY_BackSpace, 0, VirtualKey::Back, 0, {}},
        {"delete", XKB_KEY_Delete, 0, VirtualKey::Delete, 0, {}},
        {"tab", XKB_KEY_Tab, 0, VirtualKey::Tab, 0, {}},
        {"shift tab is still tab", XKB_KEY_Tab, shift, VirtualKey::Tab, 0,
         mods({ModifierKey::Shift})},
        {"up", XKB_KEY_Up, 0, VirtualKey::Up, 0, {}},
        {"page down", XKB_KEY_Page_Down, 0, VirtualKey::PageDown, 0, {}},
        {"keypad enter", XKB_KEY_KP_Enter, 0, VirtualKey::Enter, 0, {}},
        {"f5", XKB_KEY_F5, 0, VirtualKey::F5, 0, {}},
        {"left shift alone", XKB_KEY_Shift_L, 0, VirtualKey::ShiftModifier, 0, {}},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint8_t code = server.keycodeOf(c.keysym);
        ASSERT_NE(code, 0) << "the server's keymap lacks the key";
        X11::TranslatedKey key = keyboard.translate(code, c.state);
        EXPECT_EQ(key.virt, c.virt);
        EXPECT_EQ(key.character, c.character);
        EXPECT_EQ(key.modifiers, c.modifiers);
    }
}

TEST(X11Keyboard, WithoutAKeymapKeysCarryOnlyTheirModifiers)
{
    X11::Keyboard keyboard; // never attached, as on a server without XKB
    X11::TranslatedKey key = keyboard.translate(38, XCB_MOD_MASK_SHIFT);
    EXPECT_EQ(key.virt, VirtualKey::None);
    EXPECT_EQ(key.character, 0u);
    EXPECT_EQ(key.modifiers, Modifiers(ModifierKey::Shift));
}

} // namespace
