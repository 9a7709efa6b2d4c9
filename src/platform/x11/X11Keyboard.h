#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>

struct _XCBKeySymbols;

namespace ostrel {

// The keyboard mapping of an X server as the key monitors and the hot key need it: which keys are
// modifiers and in which role, which modifier bits Alt, Super and Num Lock use, and the keycode of a
// symbol. Read once and again after every mapping change.
class X11Keyboard {
public:
    explicit X11Keyboard(xcb_connection_t* connection);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // Reads the mapping again; call on every MappingNotify event.
    void refresh(const xcb_generic_event_t& mappingNotify);

    // The event flags a key stands for while it is held: ⌘ for Ctrl, ⌥ for Alt and Meta, ⌃ for Super
    // and Hyper, Shift, Caps Lock, and Function for the other shift keys (AltGr, Mode_switch). Zero for
    // every other key, Num Lock and Scroll Lock included. Decided by the key's symbol, so a key the
    // user remapped counts in its new role.
    std::uint64_t eventFlags(xcb_keycode_t keycode) const { return flags_[keycode]; }

    // The modifier bits of the roles in key events and grabs.
    std::uint16_t optionMask() const { return optionMask_; }
    std::uint16_t controlMask() const { return controlMask_; }
    std::uint16_t numLockMask() const { return numLockMask_; }

    // The first keycode that produces `keysym` at any level; absent when no key does.
    std::optional<xcb_keycode_t> keycode(std::uint32_t keysym) const;

private:
    void load();

    xcb_connection_t* connection_;
    _XCBKeySymbols* symbols_;
    std::array<std::uint64_t, 256> flags_{};
    std::uint16_t optionMask_ = XCB_MOD_MASK_1;
    std::uint16_t controlMask_ = XCB_MOD_MASK_4;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
};

} // namespace ostrel
