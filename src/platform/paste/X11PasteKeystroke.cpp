/*
 * Types a paste chord with fake key events once the remembered window has the keyboard focus. send
 * types at once when no window is remembered or the focus is already there; otherwise it activates
 * the window and lets a timer poll until the focus arrives or the polls run out. Both paths end in
 * typeChord, which picks the chord for the target window, fills PRIMARY if needed, releases held
 * modifiers and then presses the keys.
 */
#include "paste/X11PasteKeystroke.h"

#include "x11/XcbPointer.h"
#include "keys/EventFlags.h"
#include "keys/MacKeyCodes.h"

#include "LogCategories.h"
#include "x11/X11WindowHints.h"

#include <QClipboard>
#include <QMimeData>

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <vector>

namespace ostrel {
namespace {

constexpr int pollIntervalMs = 10;

} // namespace

X11PasteKeystroke::X11PasteKeystroke(QClipboard* clipboard, FrontWindow& front) : clipboard_(clipboard), front_(front) {
    if (connection_.isUsable()) keyboard_.emplace(connection_.get());
    activationPoll_.setInterval(pollIntervalMs);
    connect(&activationPoll_, &QTimer::timeout, this, [this] {
        // The count is tested first, so the last poll types the chord without asking for the focus
        // again. A window that never gets the focus delays the keystroke but does not cancel it.
        if (--pollsLeft_ <= 0 || frontWindowHasFocus()) {
            activationPoll_.stop();
            typeChord();
        }
    });
}

bool X11PasteKeystroke::frontWindowHasFocus() {
    if (!frontWindow_ || front_.active() != frontWindow_) return false;
    xcb_connection_t* c = connection_.get();
    XcbPointer<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The focus may be on a window inside it (a toolkit's focus proxy): look up from there.
    xcb_window_t window = focus ? focus->focus : xcb_window_t{XCB_WINDOW_NONE};
    // Climbs from the focused window through its parents until it meets the remembered one. The
    // root, the pointer-root focus mode and a failed query each end the climb with false.
    while (window != XCB_WINDOW_NONE && window != XCB_INPUT_FOCUS_POINTER_ROOT && window != connection_.root()) {
        if (window == *frontWindow_) return true;
        XcbPointer<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        window = tree ? tree->parent : xcb_window_t{XCB_WINDOW_NONE};
    }
    return false;
}

void X11PasteKeystroke::send() {
    if (!connection_.isUsable() || !keyboard_) return;
    // A second send during a wait replaces that wait, so the two together type one chord.
    activationPoll_.stop();
    if (!frontWindow_ || frontWindowHasFocus()) {
        typeChord();
        return;
    }
    front_.activate(*frontWindow_);
    // 500 ms at 10 ms a poll gives 50 polls.
    pollsLeft_ = activationTimeoutMs / pollIntervalMs;
    activationPoll_.start();
}

void X11PasteKeystroke::copyClipboardToPrimary() {
    const QMimeData* content = clipboard_->mimeData(QClipboard::Clipboard);
    if (!content || !clipboard_->ownsClipboard()) return;
    // setMimeData takes ownership of what it is given, and the clipboard still owns the original,
    // so PRIMARY needs an object of its own.
    auto* copy = new QMimeData;
    for (const QString& format : content->formats()) copy->setData(format, content->data(format));
    clipboard_->setMimeData(copy, QClipboard::Selection);
}

void X11PasteKeystroke::typeChord() {
    xcb_connection_t* c = connection_.get();
    const std::optional<xcb_window_t> target = frontWindow_ ? frontWindow_ : front_.active();
    const PasteChord chord = target ? pasteChordFor(readWindowAppHints(connection_, *target)) : PasteChord::ctrlV;
    if (chord == PasteChord::shiftInsertFromPrimary) copyClipboardToPrimary();
    const auto fake = [&](std::uint8_t type, xcb_keycode_t keycode) {
        xcb_test_fake_input(c, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    };

    // Release every modifier still down, except the lock keys.
    XcbPointer<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (keymap) {
        for (int code = 0; code < 256; ++code) {
            // The keymap holds one bit per keycode: keycode 37 is bit 5 of byte 4.
            if (!(keymap->keys[code / 8] & (1u << (code % 8)))) continue;
            const std::uint64_t flags = keyboard_->eventFlags(static_cast<xcb_keycode_t>(code));
            if (flags != 0 && flags != EventFlags::capsLock) fake(XCB_KEY_RELEASE, static_cast<xcb_keycode_t>(code));
        }
    }

    // Keys by their symbols, so that the application sees the chord whatever the layout.
    const auto key = [&](std::uint32_t keysym, std::uint32_t macKey) {
        // The fallback is evaluated even when the keysym is found, so macKey must have an entry in
        // the MacKeyCodes table. Command, for instance, is 55 there and gives keycode 29 + 8 = 37.
        return keyboard_->keycode(keysym).value_or(*MacKeyCodes::x11Keycode(macKey));
    };
    std::vector<xcb_keycode_t> keys;
    switch (chord) {
    case PasteChord::ctrlV:
        keys = {key(XK_Control_L, MacKeyCodes::command), key(XK_v, MacKeyCodes::v)};
        break;
    case PasteChord::ctrlShiftV:
        keys = {key(XK_Control_L, MacKeyCodes::command), key(XK_Shift_L, MacKeyCodes::shift), key(XK_v, MacKeyCodes::v)};
        break;
    case PasteChord::shiftInsertFromPrimary:
        keys = {key(XK_Shift_L, MacKeyCodes::shift), key(XK_Insert, MacKeyCodes::help)};
        break;
    }
    qCDebug(logPaste) << "paste chord" << static_cast<int>(chord) << "into window" << target.value_or(0);
    for (const xcb_keycode_t code : keys) fake(XCB_KEY_PRESS, code);
    // Released in reverse, so the modifiers stay down until the main key is up.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) fake(XCB_KEY_RELEASE, *it);
    // The reply is not used: waiting for it flushes the fake events and returns only after the
    // server has processed them.
    XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace ostrel
