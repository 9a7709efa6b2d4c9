#pragma once

#include "base/Hash.h"
#include "keys/KeyModifiers.h"

#include <cstdint>

namespace ostrel {

// One key combination: a virtual key code and the modifier keys held with it.
struct KeyCombo {
    std::int64_t keyCode = 0;
    KeyModifiers modifiers;

    KeyCombo() = default;
    KeyCombo(std::int64_t code, KeyModifiers mods) : keyCode(code), modifiers(mods) {}

    bool operator==(const KeyCombo&) const = default;
};

} // namespace ostrel

template <>
struct std::hash<ostrel::KeyCombo> {
    std::size_t operator()(const ostrel::KeyCombo& combo) const noexcept {
        return ostrel::Hasher().add(combo.keyCode).add(combo.modifiers.rawValue).value();
    }
};
