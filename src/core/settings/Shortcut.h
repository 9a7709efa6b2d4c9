#pragma once

#include "base/Bytes.h"
#include "keys/KeyModifiers.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

// The recorded global hot key: a virtual key code, the modifiers in the hot-key service's bits and the
// text shown for the key.
struct Shortcut {
    // Modifier bits of `modifiers`.
    static constexpr std::uint32_t command = 0x100;
    static constexpr std::uint32_t shift = 0x200;
    static constexpr std::uint32_t option = 0x800;
    static constexpr std::uint32_t control = 0x1000;

    std::uint32_t keyCode = 0;
    std::uint32_t modifiers = 0;
    std::string key;

    // The modifier bits as a set of modifier keys.
    KeyModifiers keyModifiers() const;

    // The combination as the user reads it: "Ctrl+Shift+V" (see KeyText).
    std::string display() const;

    bool operator==(const Shortcut&) const = default;
};

// The stored form: one JSON object with "keyCode" and "modifiers" (numbers) and "key" (a string).
// Absent when the key text is not valid UTF-8 and so cannot be written as JSON.
std::optional<Bytes> encodeShortcut(const Shortcut& shortcut);

// Absent unless the data is such an object with both numbers whole and within 0 to 2^32 − 1 and the
// key a string; other members are ignored.
std::optional<Shortcut> decodeShortcut(const Bytes& data);

} // namespace ostrel
