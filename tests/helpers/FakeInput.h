#pragma once

// Presses keys and buttons as the user would, through XTEST on a connection of its own.

#include "x11/X11Keyboard.h"
#include "x11/XcbConnection.h"
#include "x11/XcbPointer.h"

#include <X11/keysym.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace ostrel::test {

class FakeInput {
public:
    FakeInput() : keyboard_(connection_.get()) {}

    xcb_keycode_t keycode(std::uint32_t keysym) {
        const auto code = keyboard_.keycode(keysym);
        EXPECT_TRUE(code) << "no key for keysym " << keysym;
        return code.value_or(0);
    }

    void press(std::uint32_t keysym) { fake(XCB_KEY_PRESS, keycode(keysym)); }
    void release(std::uint32_t keysym) { fake(XCB_KEY_RELEASE, keycode(keysym)); }
    void tap(std::uint32_t keysym) {
        press(keysym);
        release(keysym);
    }
    // Sends the presses and releases that `sequence` makes in one go, the X server waiting `gap`
    // before each press, so that their rhythm holds however slowly this process runs. Returns once
    // the server has handled them all.
    void inRhythm(std::chrono::milliseconds gap, const std::function<void()>& sequence) {
        rhythm_ = gap;
        sequence();
        rhythm_.reset();
        sync();
    }
    // A key tapped `times` times, `gap` apart (and `gap` after what came before), in one go.
    void tapRepeatedly(std::uint32_t keysym, int times, std::chrono::milliseconds gap) {
        inRhythm(gap, [&] {
            for (int i = 0; i < times; ++i) tap(keysym);
        });
    }
    void click(std::uint8_t button) {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
    }
    void pressButton(std::uint8_t button) { fake(XCB_BUTTON_PRESS, button); }
    void releaseButton(std::uint8_t button) { fake(XCB_BUTTON_RELEASE, button); }
    // Moves the pointer to a point of the root window.
    void moveTo(std::int16_t x, std::int16_t y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }

    // Whether a modifier bit (Lock, the Num Lock bit, …) is set in the keyboard's state now.
    bool modifierOn(std::uint16_t mask) {
        xcb_connection_t* c = connection_.get();
        XcbPointer<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_.root()), nullptr));
        return reply && (reply->mask & mask) != 0;
    }

    X11Keyboard& keyboard() { return keyboard_; }
    XcbConnection& connection() { return connection_; }

private:
    void fake(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        // XTEST's time is a delay: the server handles the event that long after the one before it.
        const bool press = type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS;
        const auto delay = rhythm_ && press ? static_cast<std::uint32_t>(rhythm_->count()) : 0u;
        xcb_test_fake_input(connection_.get(), type, detail, delay,
                            type == XCB_MOTION_NOTIFY ? connection_.root() : XCB_NONE, x, y, 0);
        if (!rhythm_) sync();
    }
    // Waits until the server has handled everything sent, so that events keep their order across connections.
    void sync() {
        xcb_connection_t* c = connection_.get();
        XcbPointer<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }

    XcbConnection connection_;
    X11Keyboard keyboard_;
    std::optional<std::chrono::milliseconds> rhythm_;
};

} // namespace ostrel::test
