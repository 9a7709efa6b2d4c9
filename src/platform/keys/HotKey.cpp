/*
 * Holds one key combination through passive grabs and turns its presses into queued calls of the
 * action. registerShortcut drops the earlier grab, opens the connection on first use, translates
 * the shortcut to a keycode and modifier mask, and grabs it once per lock state. The connection's
 * events then reach handle, which filters them by keycode. grabbed_ records what is held:
 * unregister ungrabs from it, and handle ignores key events while it is empty.
 */
#include "keys/HotKey.h"

#include "keys/MacKeyCodes.h"
#include "x11/X11Keyboard.h"
#include "x11/XcbEventPump.h"
#include "x11/XcbPointer.h"

namespace ostrel {

HotKey::HotKey(std::function<void()> action) : action_(std::move(action)) {}

HotKey::~HotKey() { unregister(); }

bool HotKey::installHandlerIfNeeded() {
    // Later registrations reuse the connection. It is stored last, so a non-null connection_ means
    // that keyboard_ exists too; a failed attempt leaves both unset and the next registration
    // tries again.
    if (connection_) return true;
    auto connection = std::make_unique<XcbEventPump>([this](const xcb_generic_event_t& e) { handle(e); });
    if (!connection->isValid()) return false;
    keyboard_ = std::make_unique<X11Keyboard>(connection->get());
    connection_ = std::move(connection);
    return true;
}

bool HotKey::registerShortcut(const Shortcut& shortcut) {
    unregister();
    if (!installHandlerIfNeeded()) return false;
    const auto keycode = MacKeyCodes::x11Keycode(shortcut.keyCode);
    if (!keycode) return false;

    std::uint16_t modifiers = 0;
    if (shortcut.modifiers & Shortcut::command) modifiers |= XCB_MOD_MASK_CONTROL;
    if (shortcut.modifiers & Shortcut::shift) modifiers |= XCB_MOD_MASK_SHIFT;
    if (shortcut.modifiers & Shortcut::option) modifiers |= keyboard_->optionMask();
    if (shortcut.modifiers & Shortcut::control) modifiers |= keyboard_->controlMask();

    Grab grab{*keycode, modifiers, {0, XCB_MOD_MASK_LOCK}};
    // When Num Lock has a modifier bit that the shortcut does not use itself, two more variants
    // are needed. Ctrl+Shift is 0x05; with Num Lock on 0x10 the grabbed masks are 0x05, 0x07, 0x15
    // and 0x17.
    if (const std::uint16_t numLock = keyboard_->numLockMask(); numLock != 0 && !(modifiers & numLock)) {
        grab.lockVariants.push_back(numLock);
        grab.lockVariants.push_back(numLock | XCB_MOD_MASK_LOCK);
    }

    // Send every grab first, then collect the answers: one refused variant refuses the hot key.
    xcb_connection_t* c = connection_->get();
    std::vector<xcb_void_cookie_t> cookies;
    for (const std::uint16_t locks : grab.lockVariants) {
        cookies.push_back(xcb_grab_key_checked(c, 1, connection_->root(), modifiers | locks, grab.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (XcbPointer<xcb_generic_error_t>(xcb_request_check(c, cookie))) refused = true;
    }
    if (refused) {
        // Ungrabbing a variant another client holds touches only our own grabs.
        ungrab(grab, grab.lockVariants.size());
        connection_->sync();
        return false;
    }
    grabbed_ = std::move(grab);
    lastRelease_.reset();
    connection_->sync();
    return true;
}

void HotKey::unregister() {
    if (!grabbed_) return;
    ungrab(*grabbed_, grabbed_->lockVariants.size());
    grabbed_.reset();
    connection_->sync();
}

void HotKey::ungrab(const Grab& grab, std::size_t variants) {
    for (std::size_t i = 0; i < variants; ++i) {
        xcb_ungrab_key(connection_->get(), grab.keycode, connection_->root(),
                       grab.modifiers | grab.lockVariants[i]);
    }
}

void HotKey::handle(const xcb_generic_event_t& event) {
    // The top bit only marks events sent by another client, so 0x82 and 0x02 are both a key press.
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        keyboard_->refresh(event);
        return;
    }
    if (!grabbed_) return;
    if (type == XCB_KEY_RELEASE) {
        const auto& release = reinterpret_cast<const xcb_key_release_event_t&>(event);
        if (release.detail == grabbed_->keycode) lastRelease_ = release.time;
        return;
    }
    if (type != XCB_KEY_PRESS) return;
    const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
    if (press.detail != grabbed_->keycode) return;
    // The server repeats a held key as a release and a press with the same time.
    if (lastRelease_ && *lastRelease_ == press.time) return;
    // Queued, so the action runs from the event loop after this handler has returned, and not at
    // all if this object is destroyed first.
    QMetaObject::invokeMethod(this, [this] { if (action_) action_(); }, Qt::QueuedConnection);
}

} // namespace ostrel
