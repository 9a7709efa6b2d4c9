#pragma once

#include <cstdint>
#include <optional>

namespace ostrel::MacKeyCodes {

// The virtual key codes that shortcuts, the key map and the checker store are positional: they name
// a place on the keyboard, not a character. X11 keycodes from the evdev driver are the Linux input
// codes plus 8. The modifiers follow their roles here: ⌘ is Ctrl, ⌥ is Alt and ⌃ is Super.

inline constexpr std::uint32_t v = 9;
inline constexpr std::uint32_t command = 55;
inline constexpr std::uint32_t rightCommand = 54;
inline constexpr std::uint32_t shift = 56;
inline constexpr std::uint32_t help = 114; // Insert on a PC keyboard

// The X11 keycode of a virtual key code; absent for codes this keyboard has no key for.
std::optional<std::uint8_t> x11Keycode(std::uint32_t macKeyCode);

// The virtual key code of an X11 keycode; absent for keys without one (Print, Scroll Lock, …).
std::optional<std::uint32_t> macKeyCode(std::uint8_t x11Keycode);

} // namespace ostrel::MacKeyCodes
