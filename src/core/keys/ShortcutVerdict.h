#pragma once

#include <string>

namespace ostrel {

// Whether a key combination may become the global hot key, and why not or why with care.
struct ShortcutVerdict {
    enum class Kind { ok, warning, blocked };

    Kind kind = Kind::ok;
    std::string text;

    static ShortcutVerdict ok() { return {Kind::ok, {}}; }
    static ShortcutVerdict warning(std::string text) { return {Kind::warning, std::move(text)}; }
    static ShortcutVerdict blocked(std::string text) { return {Kind::blocked, std::move(text)}; }

    bool operator==(const ShortcutVerdict&) const = default;
};

} // namespace ostrel
