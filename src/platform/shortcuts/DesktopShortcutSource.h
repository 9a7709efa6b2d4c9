#pragma once

#include "shortcuts/KeyChord.h"

#include <vector>

namespace ostrel {

// Where a desktop keeps the global shortcuts the user has switched on: GSettings for GNOME and
// Cinnamon, kglobalshortcutsrc for KDE Plasma, an xfconf channel file for Xfce.
class DesktopShortcutSource {
public:
    virtual ~DesktopShortcutSource() = default;

    // Every shortcut in force, in no particular order. An entry that cannot be read is left out; a store
    // that cannot be read at all, or is not of the expected shape, gives none. Reads files and settings:
    // call it once, at launch.
    virtual std::vector<KeyChord> chords() const = 0;
};

} // namespace ostrel
