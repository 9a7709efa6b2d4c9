#include "keys/X11ShortcutAvailability.h"

#include "keys/HotKey.h"
#include "keys/MacKeyCodes.h"
#include "x11/XcbConnection.h"

namespace ostrel {

bool X11ShortcutAvailability::isTaken(const Shortcut& shortcut) {
    // A key without a place on this keyboard, or a session without a display, holds nothing of anyone.
    if (!MacKeyCodes::x11Keycode(shortcut.keyCode) || !XcbConnection().isUsable()) return false;
    HotKey probe(nullptr);
    return !probe.registerShortcut(shortcut);
}

} // namespace ostrel
