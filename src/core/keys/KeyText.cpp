/*
 * Builds the text shown for key combinations. The modifier names are joined first, then the key's
 * own name is appended, and keys that print no character get their name from a fixed table of key
 * codes.
 */
#include "keys/KeyText.h"

#include <array>
#include <utility>

namespace ostrel::KeyText {

std::string modifiers(KeyModifiers held) {
    // This order decides the text, not the bit values: Shift (8) comes before Super (4).
    static constexpr std::array<std::pair<KeyModifiers, std::string_view>, 4> order{{
        {KeyModifiers::command(), "Ctrl"},
        {KeyModifiers::option(), "Alt"},
        {KeyModifiers::shift(), "Shift"},
        {KeyModifiers::control(), "Super"},
    }};
    std::string text;
    for (const auto& [modifier, name] : order) {
        if (!held.contains(modifier)) continue;
        if (!text.empty()) text += '+';
        text += name;
    }
    return text;
}

std::string combo(KeyModifiers held, std::string_view key) {
    std::string text = modifiers(held);
    // The plus sign needs text on both sides, so an empty key gives "Ctrl", not "Ctrl+".
    if (!text.empty() && !key.empty()) text += '+';
    text += key;
    return text;
}

std::optional<std::string_view> namedKey(std::int64_t keyCode) {
    switch (keyCode) {
    case 36:
    // Two codes share one name, so a name does not lead back to a single key code.
    case 76: return enter;
    case 48: return tab;
    case 49: return space;
    case 51: return backspace;
    case 53: return escape;
    case 117: return forwardDelete;
    case 115: return "Home";
    case 119: return "End";
    case 116: return "Page Up";
    case 121: return "Page Down";
    case 114: return "Insert";
    case 123: return left;
    case 124: return right;
    case 125: return down;
    case 126: return up;
    case 122: return "F1";
    case 120: return "F2";
    case 99: return "F3";
    case 118: return "F4";
    case 96: return "F5";
    case 97: return "F6";
    case 98: return "F7";
    case 100: return "F8";
    case 101: return "F9";
    case 109: return "F10";
    case 103: return "F11";
    case 111: return "F12";
    default: return std::nullopt;
    }
}

} // namespace ostrel::KeyText
