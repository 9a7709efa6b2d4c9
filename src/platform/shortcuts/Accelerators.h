#pragma once

#include "shortcuts/KeyChord.h"

#include <optional>
#include <string_view>

namespace ostrel::Accelerators {

// The two ways desktops write a key combination in their settings.

// GTK's accelerators, which GNOME, Cinnamon and Xfce store: "<Primary><Alt>t", "<Super>l",
// "<Shift><Control>Escape". Modifier names are read without regard to case; Control, Ctrl, Ctl and
// Primary are Ctrl; Alt and Mod1 are Alt; Super, Mod4, Hyper and Meta are Super; Num Lock's Mod2 and
// Release are ignored. The key is an X keysym name. Absent for "", "disabled", a key alone that is a
// modifier, an unknown name, or modifiers without a key.
std::optional<KeyChord> gtk(std::string_view accelerator);

// Qt's portable key sequences, which KDE Plasma stores: "Meta+L", "Ctrl+Alt+T", "Alt+F4", "Print". Meta
// is Super. Only the first chord of a multi-chord sequence counts (it is the one the desktop grabs).
// Absent for "", "none", keys Qt does not know and keys without an X keysym.
std::optional<KeyChord> qt(std::string_view sequence);

} // namespace ostrel::Accelerators
