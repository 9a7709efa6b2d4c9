#pragma once

#include "keys/KeyCombo.h"
#include "keys/ShortcutVerdict.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ostrel {

// Decides whether a key combination may be the global hot key: combinations already used by the
// desktop or well-known applications are blocked, those that would type characters or clash with
// ordinary application commands are blocked or warned about.
class ShortcutChecker {
public:
    using Reserved = std::unordered_map<KeyCombo, std::string>;

    // The built-in tables, each in the order it is built: what the Linux desktops keep for themselves
    // by default, and what well-known applications use. Each names who uses a combination, to follow
    // "Already used by ".
    static const std::vector<std::pair<KeyCombo, std::string>>& desktopDefaults();
    static const std::vector<std::pair<KeyCombo, std::string>>& knownApps();

    // The built-in tables merged with `extraReserved`; an entry already present is never replaced.
    explicit ShortcutChecker(const Reserved& extraReserved = {});

    ShortcutVerdict check(const KeyCombo& combo) const;

    // The combination of one entry of the system's shortcut table: (character, key code, modifier
    // event flags). Absent with fewer than three parameters or the key code 65535 (no key).
    static std::optional<KeyCombo> comboFromSymbolicHotKey(const std::vector<std::int64_t>& parameters);

    const Reserved& reserved() const { return reserved_; }

private:
    Reserved reserved_;
};

} // namespace ostrel
