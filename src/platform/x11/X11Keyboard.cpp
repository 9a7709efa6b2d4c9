/*
 * Turns the server's keyboard mapping into a table of event flags by keycode and the modifier bits
 * of three roles. The constructor and refresh() both end in load(), which classifies each key by
 * its unshifted symbol and then runs the same classification over the modifier map, so that table
 * and masks agree on a key's role. keycode() goes the other way, from symbol to key, and asks the
 * library's symbol table directly.
 */
#include "x11/X11Keyboard.h"

#include "keys/EventFlags.h"
#include "x11/XcbPointer.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

namespace ostrel {
namespace {

std::uint64_t flagsOfKeysym(xcb_keysym_t keysym) {
    switch (keysym) {
    case XK_Control_L:
    case XK_Control_R: return EventFlags::command;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return EventFlags::option;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R: return EventFlags::control;
    case XK_Shift_L:
    case XK_Shift_R: return EventFlags::shift;
    case XK_Caps_Lock:
    case XK_Shift_Lock: return EventFlags::capsLock;
    case XK_ISO_Level3_Shift:
    case XK_ISO_Level5_Shift:
    case XK_Mode_switch: return EventFlags::function;
    default: return 0;
    }
}

} // namespace

X11Keyboard::X11Keyboard(xcb_connection_t* connection)
    : connection_(connection), symbols_(xcb_key_symbols_alloc(connection)) {
    load();
}

X11Keyboard::~X11Keyboard() {
    if (symbols_) xcb_key_symbols_free(symbols_);
}

void X11Keyboard::refresh(const xcb_generic_event_t& mappingNotify) {
    // Has to come before load(), which reads through symbols_: the other way round, flags_ would
    // be filled from the old mapping.
    xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(
                                               const_cast<xcb_generic_event_t*>(&mappingNotify)));
    load();
}

std::optional<xcb_keycode_t> X11Keyboard::keycode(std::uint32_t keysym) const {
    XcbPointer<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols_, keysym));
    // The list ends with XCB_NO_SYMBOL, so that value in first place means an empty list.
    if (!codes || codes.get()[0] == XCB_NO_SYMBOL) return std::nullopt;
    return codes.get()[0];
}

void X11Keyboard::load() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // The counter is an int because max_keycode can be 255: an 8-bit counter would wrap to 0 and
    // the loop would not end.
    for (int code = setup->min_keycode; code <= setup->max_keycode; ++code) {
        flags_[static_cast<std::size_t>(code)] =
            flagsOfKeysym(xcb_key_symbols_get_keysym(symbols_, static_cast<xcb_keycode_t>(code), 0));
    }

    // Which of Mod1 to Mod5 carry Alt, Super and Num Lock.
    XcbPointer<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    // Without a reply the masks keep their previous values, though flags_ is already new.
    if (!mapping) return;
    std::uint16_t option = 0, control = 0, numLock = 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The map has perModifier slots for each of Shift, Lock, Control and Mod1 to Mod5, in that
    // order. Mod1 is thus index 3 with bit 8; with 4 slots each, Mod4 (index 6) starts at slot 24.
    // Unused slots hold 0.
    for (int modifier = 3; modifier < 8; ++modifier) {
        const auto bit = static_cast<std::uint16_t>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            if (code == 0) continue;
            const xcb_keysym_t keysym = xcb_key_symbols_get_keysym(symbols_, code, 0);
            if (keysym == XK_Num_Lock) numLock |= bit;
            const std::uint64_t flags = flagsOfKeysym(keysym);
            // The first modifier found keeps the role, while Num Lock above gathers every bit it
            // appears under.
            if (flags == EventFlags::option && option == 0) option = bit;
            if (flags == EventFlags::control && control == 0) control = bit;
        }
    }
    optionMask_ = option ? option : std::uint16_t{XCB_MOD_MASK_1};
    controlMask_ = control ? control : std::uint16_t{XCB_MOD_MASK_4};
    numLockMask_ = numLock;
}

} // namespace ostrel
