// Input events as the frame delivers them to views.
#pragma once

#include "cpoint.h"

#include <cstdint>
#include <initializer_list>

namespace VSTGUI
{

enum class EventType : uint32_t
{
    Unknown,
    MouseDown,
    MouseMove,
    MouseUp,
    MouseCancel,
    MouseEnter,
    MouseExit,
    MouseWheel,
    ZoomGesture,
    KeyUp,
    KeyDown,
};

struct Event
{
    Event() noexcept;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) = default;
    Event& operator=(Event&&) = default;
    virtual ~Event() noexcept = default;

    EventType type{EventType::Unknown};
    uint64_t id;
    uint64_t timestamp{0};
    bool consumed{false};
};

enum class ModifierKey : uint32_t
{
    Shift = 1 << 0,
    Alt = 1 << 1,
    Control = 1 << 2,
    Super = 1 << 3,
    None = 0
};

struct Modifiers
{
    Modifiers() = default;
    Modifiers(const Modifiers&) = default;
    explicit Modifiers(ModifierKey modifier) : data(static_cast<uint32_t>(modifier)) {}

    bool empty() const { return data == 0; }
    bool has(ModifierKey modifier) const { return (data & static_cast<uint32_t>(modifier)) != 0; }
    bool is(ModifierKey modifier) const { return data == static_cast<uint32_t>(modifier); }
    bool is(const std::initializer_list<ModifierKey>& list) const
    {
        uint32_t mask = 0;
        for (auto m : list)
            mask |= static_cast<uint32_t>(m);
        return data == mask;
    }
    void add(ModifierKey modifier) { data |= static_cast<uint32_t>(modifier); }
    void remove(ModifierKey modifier) { data &= ~static_cast<uint32_t>(modifier); }
    void clear() { data = 0; }
    bool operator==(const Modifiers& o) const { return data == o.data; }
    bool operator!=(const Modifiers& o) const { return data != o.data; }
    Modifiers& operator=(const Modifiers&) = default;
    Modifiers& operator=(ModifierKey modifier)
    {
        data = static_cast<uint32_t>(modifier);
        return *this;
    }

private:
    uint32_t data{0};
};

struct ModifierEvent : Event
{
    Modifiers modifiers;
};

struct MousePositionEvent : ModifierEvent
{
    CPoint mousePosition;
};

enum class MouseButton : uint32_t
{
    None = 0,
    Left = 1 << 1,
    Right = 1 << 2,
    Middle = 1 << 3,
    Fourth = 1 << 4,
    Fifth = 1 << 5,
};

struct MouseEventButtonState
{
    MouseEventButtonState() = default;
    MouseEventButtonState(const MouseEventButtonState&) = default;
    MouseEventButtonState(MouseButton pos) : data(static_cast<uint32_t>(pos)) {}
    MouseEventButtonState& operator=(const MouseEventButtonState&) = default;

    bool isLeft() const { return data == static_cast<uint32_t>(MouseButton::Left); }
    bool isMiddle() const { return data == static_cast<uint32_t>(MouseButton::Middle); }
    bool isRight() const { return data == static_cast<uint32_t>(MouseButton::Right); }
    bool is(MouseButton pos) const { return data == static_cast<uint32_t>(pos); }
    bool isOther(uint32_t index) const { return data == (1u << index); }
    bool has(MouseButton pos) const { return (data & static_cast<uint32_t>(pos)) != 0; }
    bool empty() const { return data == 0; }
    void add(MouseButton pos) { data |= static_cast<uint32_t>(pos); }
    void set(MouseButton pos) { data = static_cast<uint32_t>(pos); }
    void clear() { data = 0; }
    bool operator==(const MouseEventButtonState& o) const { return data == o.data; }
    bool operator!=(const MouseEventButtonState& o) const { return data != o.data; }

private:
    uint32_t data{0};
};

struct MouseEvent : MousePositionEvent
{
    MouseEventButtonState buttonState;
};

struct MouseDownUpMoveEvent : MouseEvent
{
    uint32_t clickCount{0};
    bool ignoreFollowUpMoveAndUpEvents() const { return ignoreFollowUpEvents; }
    void ignoreFollowUpMoveAndUpEvents(bool state) { ignoreFollowUpEvents = state; }

private:
    bool ignoreFollowUpEvents{false};
};

struct MouseDownEvent : MouseDownUpMoveEvent
{
    MouseDownEvent() { type = EventType::MouseDown; }
    MouseDownEvent(const CPoint& pos, MouseEventButtonState buttons)
    {
        type = EventType::MouseDown;
        mousePosition = pos;
        buttonState = buttons;
    }
};

struct MouseMoveEvent : MouseDownUpMoveEvent
{
    MouseMoveEvent() { type = EventType::MouseMove; }
    MouseMoveEvent(const CPoint& pos, MouseEventButtonState buttons = {})
    {
        type = EventType::MouseMove;
        mousePosition = pos;
        buttonState = buttons;
    }
};

struct MouseUpEvent : MouseDownUpMoveEvent
{
    MouseUpEvent() { type = EventType::MouseUp; }
    MouseUpEvent(const CPoint& pos, MouseEventButtonState buttons)
    {
        type = EventType::MouseUp;
        mousePosition = pos;
        buttonState = buttons;
    }
};

struct MouseCancelEvent : Event
{
    MouseCancelEvent() { type = EventType::MouseCancel; }
};

struct MouseEnterEvent : MouseEvent
{
    MouseEnterEvent() { type = EventType::MouseEnter; }
    MouseEnterEvent(const CPoint& pos, MouseEventButtonState buttons = {}, Modifiers mods = {})
    {
        type = EventType::MouseEnter;
        mousePosition = pos;
        buttonState = buttons;
        modifiers = mods;
    }
};

struct MouseExitEvent : MouseEvent
{
    MouseExitEvent() { type = EventType::MouseExit; }
    MouseExitEvent(const CPoint& pos, MouseEventButtonState buttons = {}, Modifiers mods = {})
    {
        type = EventType::MouseExit;
        mousePosition = pos;
        buttonState = buttons;
        modifiers = mods;
    }
};

struct MouseWheelEvent : MousePositionEvent
{
    enum Flags
    {
        DirectionInvertedFromDevice = 1 << 0,
        PreciseDeltas = 1 << 1,
    };

    CCoord deltaX{0.};
    CCoord deltaY{0.};
    uint32_t flags{0};

    MouseWheelEvent() { type = EventType::MouseWheel; }
};

enum class VirtualKey : uint32_t
{
    None = 0,
    Back,
    Tab,
    Clear,
    Return,
    Pause,
    Escape,
    Space,
    Next,
    End,
    Home,
    Left,
    Up,
    Right,
    Down,
    PageUp,
    PageDown,
    Select,
    Print,
    Enter,
    Snapshot,
    Insert,
    Delete,
    Help,
    NumPad0,
    NumPad1,
    NumPad2,
    NumPad3,
    NumPad4,
    NumPad5,
    NumPad6,
    NumPad7,
    NumPad8,
    NumPad9,
    Multiply,
    Add,
    Separator,
    Subtract,
    Decimal,
    Divide,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    NumLock,
    Scroll,
    ShiftModifier,
    ControlModifier,
    AltModifier,
    Equals,
};

struct KeyboardEvent : ModifierEvent
{
    // The typed character (UTF-32), 0 for keys that type none.
    char32_t character{0};
    VirtualKey virt{VirtualKey::None};
    bool isRepeat{false};

    KeyboardEvent(EventType t = EventType::KeyDown) { type = t; }
};

// Helpers to recognise an event's class from its type.
inline MouseEvent* asMouseEvent(Event& e)
{
    switch (e.type)
    {
    case EventType::MouseDown:
    case EventType::MouseMove:
    case EventType::MouseUp:
    case EventType::MouseEnter:
    case EventType::MouseExit:
        return static_cast<MouseEvent*>(&e);
    default:
        return nullptr;
    }
}

inline MousePositionEvent* asMousePositionEvent(Event& e)
{
    if (asMouseEvent(e) || e.type == EventType::MouseWheel || e.type == EventType::ZoomGesture)
        return static_cast<MousePositionEvent*>(&e);
    return nullptr;
}

inline ModifierEvent* asModifierEvent(Event& e)
{
    if (asMousePositionEvent(e) || e.type == EventType::KeyDown || e.type == EventType::KeyUp)
        return static_cast<ModifierEvent*>(&e);
    return nullptr;
}

inline KeyboardEvent* asKeyboardEvent(Event& e)
{
    return (e.type == EventType::KeyDown || e.type == EventType::KeyUp)
               ? static_cast<KeyboardEvent*>(&e)
               : nullptr;
}

inline KeyboardEvent& castKeyboardEvent(Event& e)
{
    return static_cast<KeyboardEvent&>(e);
}
inline MouseDownEvent& castMouseDownEvent(Event& e)
{
    return static_cast<MouseDownEvent&>(e);
}
inline MouseMoveEvent& castMouseMoveEvent(Event& e)
{
    return static_cast<MouseMoveEvent&>(e);
}
inline MouseUpEvent& castMouseUpEvent(Event& e)
{
    return static_cast<MouseUpEvent&>(e);
}
inline MouseWheelEvent& castMouseWheelEvent(Event& e)
{
    return static_cast<MouseWheelEvent&>(e);
}
inline MouseEnterEvent& castMouseEnterEvent(Event& e)
{
    return static_cast<MouseEnterEvent&>(e);
}
inline MouseExitEvent& castMouseExitEvent(Event& e)
{
    return static_cast<MouseExitEvent&>(e);
}
inline MouseCancelEvent& castMouseCancelEvent(Event& e)
{
    return static_cast<MouseCancelEvent&>(e);
}

} // namespace VSTGUI
