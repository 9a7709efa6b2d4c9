/*
 * Converts a recorded shortcut between its numeric fields, the modifier set used for display, and
 * its JSON form. Decoding checks everything before building a Shortcut, so a partly filled one is
 * never returned.
 */
#include "settings/Shortcut.h"

#include "keys/KeyText.h"
#include "settings/JsonNumbers.h"

#include <nlohmann/json.hpp>

namespace ostrel {

// Each bit is tested on its own: 0x300 gives command and shift. Other bits are left out of the set
// but still count when two shortcuts are compared.
KeyModifiers Shortcut::keyModifiers() const {
    KeyModifiers held;
    if (modifiers & command) held |= KeyModifiers::command();
    if (modifiers & option) held |= KeyModifiers::option();
    if (modifiers & control) held |= KeyModifiers::control();
    if (modifiers & shift) held |= KeyModifiers::shift();
    return held;
}

std::string Shortcut::display() const { return KeyText::combo(keyModifiers(), key); }

std::optional<Bytes> encodeShortcut(const Shortcut& shortcut) {
    nlohmann::ordered_json json;
    json["keyCode"] = shortcut.keyCode;
    json["modifiers"] = shortcut.modifiers;
    json["key"] = shortcut.key;
    try {
        return toBytes(json.dump());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::optional<Shortcut> decodeShortcut(const Bytes& data) {
    const auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (!json.is_object()) return std::nullopt;
    const auto keyCode = json.find("keyCode");
    const auto modifiers = json.find("modifiers");
    const auto key = json.find("key");
    // The iterators must be tested against end() before they are dereferenced below.
    if (keyCode == json.end() || modifiers == json.end() || key == json.end() || !key->is_string()) {
        return std::nullopt;
    }
    // Number checks are left to JsonNumbers: 86.0 is accepted as 86, but 86.5, -1 or true rejects
    // the shortcut.
    const auto code = JsonNumbers::uint32(*keyCode);
    const auto mask = JsonNumbers::uint32(*modifiers);
    if (!code || !mask) return std::nullopt;
    return Shortcut{*code, *mask, key->get<std::string>()};
}

} // namespace ostrel
