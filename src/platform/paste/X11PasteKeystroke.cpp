#include "paste/X11PasteKeystroke.h"

#include "x11/XcbPointer.h"
#include "keys/EventFlags.h"
#include "keys/MacKeyCodes.h"

#include <X11/keysym.h>
#include <xcb/xtest.h>

namespace ostrel {
namespace {

constexpr int pollIntervalMs = 10;

} // namespace

X11PasteKeystroke::X11PasteKeystroke() {
    if (connection_.isUsable()) keyboard_.emplace(connection_.get());
    activationPoll_.setInterval(pollIntervalMs);
    connect(&activationPoll_, &QTimer::timeout, this, [this] {
        if (--pollsLeft_ <= 0 || activeWindow() == frontWindow_) {
            activationPoll_.stop();
            typeCtrlV();
        }
    });
}

std::optional<xcb_window_t> X11PasteKeystroke::activeWindow() {
    const auto window = connection_.cardinalProperty(connection_.root(), connection_.atom("_NET_ACTIVE_WINDOW"));
    if (!window || *window == XCB_WINDOW_NONE) return std::nullopt;
    return *window;
}

void X11PasteKeystroke::rememberFrontWindow() {
    if (!connection_.isUsable()) return;
    frontWindow_ = activeWindow();
}

void X11PasteKeystroke::send() {
    if (!connection_.isUsable() || !keyboard_) return;
    activationPoll_.stop();
    if (!frontWindow_ || activeWindow() == frontWindow_) {
        typeCtrlV();
        return;
    }
    // Ask the window manager to activate it, as a pager would (source indication 2).
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *frontWindow_;
    message.type = connection_.atom("_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection_.get(), 0, connection_.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
    pollsLeft_ = activationTimeoutMs / pollIntervalMs;
    activationPoll_.start();
}

void X11PasteKeystroke::typeCtrlV() {
    xcb_connection_t* c = connection_.get();
    const auto fake = [&](std::uint8_t type, xcb_keycode_t keycode) {
        xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };

    // Release every modifier still down, except the lock keys.
    XcbPointer<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (keymap) {
        for (int code = 0; code < 256; ++code) {
            if (!(keymap->keys[code / 8] & (1u << (code % 8)))) continue;
            const std::uint64_t flags = keyboard_->eventFlags(static_cast<xcb_keycode_t>(code));
            if (flags != 0 && flags != EventFlags::capsLock) fake(XCB_KEY_RELEASE, static_cast<xcb_keycode_t>(code));
        }
    }

    // V by its symbol, so that the application sees Ctrl+V whatever the layout; Ctrl likewise.
    const auto control = keyboard_->keycode(XK_Control_L);
    const auto v = keyboard_->keycode(XK_v);
    const xcb_keycode_t controlCode = control.value_or(*MacKeyCodes::x11Keycode(MacKeyCodes::command));
    const xcb_keycode_t vCode = v.value_or(*MacKeyCodes::x11Keycode(MacKeyCodes::v));
    fake(XCB_KEY_PRESS, controlCode);
    fake(XCB_KEY_PRESS, vCode);
    fake(XCB_KEY_RELEASE, vCode);
    fake(XCB_KEY_RELEASE, controlCode);
    XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace ostrel
