#pragma once

#include "settings/Shortcut.h"

namespace ostrel {

// A system-wide shortcut that runs an action given when the trigger was made. HotKey is the X11 one.
class ShortcutTrigger {
public:
    virtual ~ShortcutTrigger() = default;

    // Replaces any registered shortcut by this one; false when it could not be registered (then none is).
    virtual bool registerShortcut(const Shortcut& shortcut) = 0;
    virtual void unregister() = 0;
    virtual bool isRegistered() const = 0;
};

} // namespace ostrel
