#pragma once

#include "keys/ShortcutAvailability.h"

namespace ostrel {

// On X11 a program holds a combination by grabbing the key on the root window: the combination is
// taken when a grab of it (with any state of Caps Lock and Num Lock) is refused. The test grab is let
// go at once. Our own hot key counts as another program's: release it while asking.
class X11ShortcutAvailability final : public ShortcutAvailability {
public:
    bool isTaken(const Shortcut& shortcut) override;
};

} // namespace ostrel
