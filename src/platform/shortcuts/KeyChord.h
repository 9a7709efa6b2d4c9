#pragma once

#include "keys/KeyModifiers.h"

#include <cstdint>

namespace ostrel {

// A key combination as a desktop's shortcut settings name it: by the symbol the key types (an X keysym,
// so "l" or "F4") and the modifiers held, in the shortcut checker's terms (⌘ is Ctrl, ⌥ is Alt, ⌃ is
// Super). Where the key sits on the keyboard is the keyboard layout's business (KeysymPlaces).
struct KeyChord {
    KeyModifiers modifiers;
    std::uint32_t keysym = 0;

    bool operator==(const KeyChord&) const = default;
};

} // namespace ostrel
