/*
 * Looks a keysym up in two steps, first to an X keycode through the keyboard, then to a Mac key
 * code. Without a usable connection no keyboard is made and each lookup is absent.
 */
#include "shortcuts/X11KeyPlaces.h"

#include "keys/MacKeyCodes.h"
#include "x11/X11Keyboard.h"
#include "x11/XcbConnection.h"

namespace ostrel {

X11KeyPlaces::X11KeyPlaces() : connection_(std::make_unique<XcbConnection>()) {
    if (connection_->isUsable()) keyboard_ = std::make_unique<X11Keyboard>(connection_->get());
}

// Defined here, where both classes are complete: the header only declares them, and unique_ptr
// needs the full type to delete.
X11KeyPlaces::~X11KeyPlaces() = default;

std::optional<std::uint32_t> X11KeyPlaces::virtualKeyCode(std::uint32_t keysym) const {
    if (!keyboard_) return std::nullopt;
    const auto keycode = keyboard_->keycode(keysym);
    if (!keycode) return std::nullopt;
    return MacKeyCodes::macKeyCode(*keycode);
}

} // namespace ostrel
