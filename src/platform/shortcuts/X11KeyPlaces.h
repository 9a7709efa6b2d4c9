#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace ostrel {

class X11Keyboard;
class XcbConnection;

// Where the X server's current keyboard layout has each key symbol, as positional virtual key codes,
// for turning the desktop's shortcuts into combinations. Knows no place without a display.
class X11KeyPlaces {
public:
    X11KeyPlaces();
    ~X11KeyPlaces();

    std::optional<std::uint32_t> virtualKeyCode(std::uint32_t keysym) const;

private:
    std::unique_ptr<XcbConnection> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
};

} // namespace ostrel
