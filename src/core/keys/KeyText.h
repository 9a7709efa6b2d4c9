#pragma once

#include "keys/KeyModifiers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::KeyText {

// The names of keys shown to the user, as a Linux keyboard labels them. Every text that names a key
// combination is made here, so the panel, its tooltips, the shortcut checker and the recorder agree.
inline constexpr std::string_view enter = "Enter";
inline constexpr std::string_view backspace = "Backspace";
inline constexpr std::string_view forwardDelete = "Delete";
inline constexpr std::string_view escape = "Esc";
inline constexpr std::string_view tab = "Tab";
inline constexpr std::string_view space = "Space";
inline constexpr std::string_view up = "Up";
inline constexpr std::string_view down = "Down";
inline constexpr std::string_view left = "Left";
inline constexpr std::string_view right = "Right";

// The modifiers held, joined with "+" in the order Ctrl, Alt, Shift, Super ("Ctrl+Shift"); one
// modifier alone is its name ("Ctrl"); none is empty. ⌘ is Ctrl, ⌥ is Alt and ⌃ is Super.
std::string modifiers(KeyModifiers held);

// A key with the modifiers held with it: "Ctrl+Shift+Backspace", "Alt+Enter", "Ctrl+1", or the key
// alone ("Enter") when none are.
std::string combo(KeyModifiers held, std::string_view key);

// The name of a key that prints no character, by its positional virtual key code (Return is "Enter",
// Delete is "Backspace", forward delete is "Delete", the arrows "Up", "Down", "Left", "Right", F1 to
// F12 …). Absent for the keys that print one, whose name is the character they print.
std::optional<std::string_view> namedKey(std::int64_t keyCode);

} // namespace ostrel::KeyText
