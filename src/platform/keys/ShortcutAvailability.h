#pragma once

#include "settings/Shortcut.h"

namespace ostrel {

// Whether another program already holds a key combination for itself, so that it could not become
// this program's hot key.
class ShortcutAvailability {
public:
    virtual ~ShortcutAvailability() = default;

    virtual bool isTaken(const Shortcut& shortcut) = 0;
};

} // namespace ostrel
