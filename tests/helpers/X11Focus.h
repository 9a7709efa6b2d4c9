#pragma once

// The keyboard focus as the X server holds it: the window the window manager names active
// (_NET_ACTIVE_WINDOW on the root window) and the window that has the input focus (GetInputFocus).
// Tests wait on these, not on a toolkit's focus signals, which a quick loss and return of the focus
// can skip; and they type to a window only once it holds the focus.

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace ostrel::test {

namespace x11focus {

// One connection for the questions of the whole process, to the display the tests run on.
inline xcb_connection_t* connection() {
    static xcb_connection_t* const c = xcb_connect(nullptr, nullptr);
    return xcb_connection_has_error(c) ? nullptr : c;
}

} // namespace x11focus

// The window _NET_ACTIVE_WINDOW names; none when it names none or there is no display.
inline xcb_window_t activeWindow() {
    xcb_connection_t* c = x11focus::connection();
    if (c == nullptr) return XCB_WINDOW_NONE;
    static const xcb_atom_t active = [c] {
        constexpr char name[] = "_NET_ACTIVE_WINDOW";
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t window = XCB_WINDOW_NONE;
    if (reply && xcb_get_property_value_length(reply) >= 4) std::memcpy(&window, xcb_get_property_value(reply), 4);
    std::free(reply);
    return window;
}

// The window that has the input focus (none, or PointerRoot, when no window has it).
inline xcb_window_t inputFocusWindow() {
    xcb_connection_t* c = x11focus::connection();
    if (c == nullptr) return XCB_WINDOW_NONE;
    auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t window = reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return window;
}

// Whether the window is the active one and has the input focus.
inline bool isFocused(xcb_window_t window) {
    return window != XCB_WINDOW_NONE && activeWindow() == window && inputFocusWindow() == window;
}

// Both, for a failure message.
inline std::string describeFocus() {
    return "the active window is " + std::to_string(activeWindow()) + ", the input focus " +
           std::to_string(inputFocusWindow());
}

// Waits until the window is the active one and has the input focus, running this process's Qt events
// meanwhile (a window of its own takes the focus only then); false once `limit` has passed without it.
inline bool waitUntilFocused(xcb_window_t window, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!isFocused(window)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace ostrel::test
