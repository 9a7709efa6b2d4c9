#pragma once

#include "keys/ShortcutAvailability.h"

#include <vector>

namespace ostrel::test {

// Other programs hold exactly the shortcuts listed in `taken`.
class FakeShortcutAvailability final : public ShortcutAvailability {
public:
    bool isTaken(const Shortcut& shortcut) override {
        asked.push_back(shortcut);
        for (const Shortcut& held : taken) {
            if (held.keyCode == shortcut.keyCode && held.modifiers == shortcut.modifiers) return true;
        }
        return false;
    }

    std::vector<Shortcut> taken;
    std::vector<Shortcut> asked;
};

} // namespace ostrel::test
