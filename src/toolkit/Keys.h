// Keys as the toolkit's key events carry them: a key code in the low 16 bits
// (the Windows virtual-key numbers) and modifier flags above it.
#pragma once

#include <cstdint>

namespace toolkit {

enum class Keys : std::uint32_t {
    None = 0,
    Back = 8,
    Tab = 9,
    Enter = 13,
    ShiftKey = 16,
    ControlKey = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    D0 = 48,
    A = 65,
    Z = 90,

    KeyCode = 0x0000FFFF,
    Shift = 0x00010000,
    Control = 0x00020000,
    Alt = 0x00040000,
    Modifiers = 0xFFFF0000,
};

constexpr Keys operator|(Keys a, Keys b) {
    return static_cast<Keys>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr Keys operator&(Keys a, Keys b) {
    return static_cast<Keys>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasAny(Keys keys, Keys flags) { return (keys & flags) != Keys::None; }

constexpr Keys KeyCodeOf(Keys keyData) { return keyData & Keys::KeyCode; }
constexpr Keys ModifiersOf(Keys keyData) { return keyData & Keys::Modifiers; }

struct EventArgs {};

struct KeyEventArgs {
    explicit KeyEventArgs(Keys keyData) : KeyData(keyData) {}

    Keys KeyData;
    bool Handled = false;
    // Also marks the event handled: the character that would follow is dropped too.
    void SuppressKeyPress() {
        Handled = true;
        keyPressSuppressed_ = true;
    }
    bool KeyPressSuppressed() const { return keyPressSuppressed_; }

    Keys KeyCode() const { return KeyCodeOf(KeyData); }
    Keys Modifiers() const { return ModifiersOf(KeyData); }

private:
    bool keyPressSuppressed_ = false;
};

struct KeyPressEventArgs {
    explicit KeyPressEventArgs(char16_t keyChar) : KeyChar(keyChar) {}

    char16_t KeyChar;
    bool Handled = false;
};

}  // namespace toolkit
