#pragma once

#include <cstdint>

namespace ostrel {

// A set of modifier keys in the shortcut checker's own bits. These are neither the hot-key bits of
// `Shortcut` nor the event flags of the key monitors.
struct KeyModifiers {
    std::uint32_t rawValue = 0;

    static constexpr KeyModifiers none() { return {0}; }
    static constexpr KeyModifiers command() { return {1}; }
    static constexpr KeyModifiers option() { return {2}; }
    static constexpr KeyModifiers control() { return {4}; }
    static constexpr KeyModifiers shift() { return {8}; }

    constexpr bool contains(KeyModifiers other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }

    friend constexpr KeyModifiers operator|(KeyModifiers a, KeyModifiers b) { return {a.rawValue | b.rawValue}; }
    friend constexpr KeyModifiers operator&(KeyModifiers a, KeyModifiers b) { return {a.rawValue & b.rawValue}; }
    constexpr KeyModifiers& operator|=(KeyModifiers other) {
        rawValue |= other.rawValue;
        return *this;
    }
    constexpr bool operator==(const KeyModifiers&) const = default;
};

} // namespace ostrel
