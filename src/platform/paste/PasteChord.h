#pragma once

#include "x11/WindowAppHints.h"

namespace ostrel {

// The keys that paste into a window, by the application that owns it (its WM_CLASS): Ctrl+V in
// ordinary windows; Ctrl+Shift+V in terminal emulators, where Ctrl+V belongs to the program running
// inside; Shift+Insert in xterm and urxvt, which paste the PRIMARY selection with it, so the entry
// must be placed there too. This is the one table of them.
enum class PasteChord { ctrlV, ctrlShiftV, shiftInsertFromPrimary };

// The chord for a window; its WM_CLASS class and instance are compared without regard to case.
PasteChord pasteChordFor(const WindowAppHints& window);

} // namespace ostrel
