// Key codes of X key events to VSTGUI keys and characters, through the server's XKB keymap.
#pragma once

#include "../../events.h"

#include <cstdint>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace VSTGUI
{
namespace X11
{

struct TranslatedKey
{
    VirtualKey virt{VirtualKey::None};
    char32_t character{0};
    Modifiers modifiers;
};

class Keyboard
{
public:
    Keyboard() = default;
    ~Keyboard() noexcept { detach(); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    // Loads the core keyboard's keymap; without XKB on the server keys still arrive, as
    // VirtualKey::None with no character.
    void attach(xcb_connection_t* connection);
    void detach() noexcept;
    // The server's keymap changed.
    void reload();

    // keycode and state as in a key event; state carries the modifiers and the group.
    TranslatedKey translate(uint8_t keycode, uint16_t state) const;

    static Modifiers modifiersOf(uint16_t state);
    static VirtualKey virtualKeyOf(uint32_t keysym);

private:
    xcb_connection_t* connection = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
};

} // namespace X11
} // namespace VSTGUI
