#pragma once
// Mouse, wheel and key events as the window layer hands them to a window, and the global input
// state (key state, cursor position, system drag and double-click metrics).

#include <cstdint>
#include <string>

#include "platform/ui/geometry.h"

namespace ui {

// Key codes. The values are the common virtual-key numbers, so letters and digits are their
// upper-case ASCII codes ('A', '0').
enum class Key : std::uint16_t {
    None = 0,
    Back = 0x08,
    Tab = 0x09,
    Return = 0x0D,
    Shift = 0x10,
    Control = 0x11,
    Alt = 0x12,
    Pause = 0x13,
    CapsLock = 0x14,
    Escape = 0x1B,
    Space = 0x20,
    PageUp = 0x21,
    PageDown = 0x22,
    End = 0x23,
    Home = 0x24,
    Left = 0x25,
    Up = 0x26,
    Right = 0x27,
    Down = 0x28,
    Insert = 0x2D,
    Delete = 0x2E,
    Numpad0 = 0x60,
    Numpad9 = 0x69,
    Multiply = 0x6A,
    Add = 0x6B,
    Subtract = 0x6D,
    Decimal = 0x6E,
    Divide = 0x6F,
    F1 = 0x70,
    F12 = 0x7B,
    NumLock = 0x90,
    ScrollLock = 0x91,
    LeftShift = 0xA0,
    RightShift = 0xA1,
    LeftControl = 0xA2,
    RightControl = 0xA3,
};

constexpr Key LetterKey(char upper) {
    return static_cast<Key>(upper);
}

enum Modifier : std::uint8_t {
    kNoModifier = 0,
    kShiftModifier = 1,
    kControlModifier = 2,
    kAltModifier = 4,
};

enum MouseButton : std::uint8_t {
    kNoButton = 0,
    kLeftButton = 1,
    kMiddleButton = 2,
    kRightButton = 4,
};

struct MouseEvent {
    Point pos;           // client coordinates of the receiving window
    Point screen;        // global coordinates
    MouseButton button;  // the button that changed; kNoButton for moves
    std::uint8_t buttons = 0;
    std::uint8_t modifiers = 0;
};

// Delta is a non-zero multiple of 120 (one notch); finer steps of a smooth wheel are added up
// until they make a notch. Positive turns away from the user.
struct WheelEvent {
    int delta = 0;
    Point pos;
    Point screen;
    std::uint8_t buttons = 0;
    std::uint8_t modifiers = 0;
};

struct KeyEvent {
    Key key = Key::None;
    int repeatCount = 1;
    bool autoRepeat = false;
    std::uint8_t modifiers = 0;
    std::string text;  // UTF-8 text the key produces, empty for none
};

// Whether the key or mouse button is held now. The mouse buttons are asked with Key values
// 1 (left), 2 (right) and 4 (middle) as in the virtual-key table.
bool IsKeyDown(Key key);
// The cursor in global coordinates.
Point CursorPos();
// How far the mouse must move with a button held before it counts as a drag.
Size DragThreshold();
int DoubleClickTimeMs();
// Whether a move from one point to another has left the drag threshold's rectangle.
bool IsBeyondDragThreshold(Point from, Point to);

// Maps a Qt key code (Qt::Key) to ours; Key::None when there is no counterpart.
Key KeyFromQt(int qtKey, bool keypad);

}  // namespace ui
