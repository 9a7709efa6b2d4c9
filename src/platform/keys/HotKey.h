#pragma once

#include "keys/ShortcutTrigger.h"
#include "settings/Shortcut.h"

#include <QObject>

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel {

class X11Keyboard;
class XcbEventPump;

// The system-wide shortcut that opens the history: a passive grab of one key with its modifiers on
// the root window, on a private connection. The key code is positional and the modifiers are those of
// `Shortcut` (⌘ is Ctrl, ⌥ is Alt, ⌃ is Super). Lock keys do not matter: the key is grabbed with every
// combination of Caps Lock and Num Lock. Holding the key down runs the action once.
class HotKey : public QObject, public ShortcutTrigger {
public:
    // `action` runs on the main thread each time the hot key is pressed.
    explicit HotKey(std::function<void()> action);
    ~HotKey() override;

    // Replaces any registered hot key by this one. False when the key has no place on this keyboard,
    // when there is no X display, or when another client already holds the combination (with any lock
    // state); then no hot key is registered, the earlier one included.
    bool registerShortcut(const Shortcut& shortcut) override;
    // Removes the registered hot key, if any.
    void unregister() override;

    bool isRegistered() const override { return grabbed_.has_value(); }

private:
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers;
        std::vector<std::uint16_t> lockVariants;
    };

    bool installHandlerIfNeeded();
    void handle(const xcb_generic_event_t& event);
    void ungrab(const Grab& grab, std::size_t variants);

    std::function<void()> action_;
    std::unique_ptr<XcbEventPump> connection_;
    std::unique_ptr<X11Keyboard> keyboard_;
    std::optional<Grab> grabbed_;
    std::optional<xcb_timestamp_t> lastRelease_;
};

} // namespace ostrel
