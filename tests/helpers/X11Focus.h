#pragma once

// Where the X server says the keyboard goes: the window manager's active window and the server's
// input focus. Tests wait on these rather than on what a client reports of its own focus, which Qt
// tells late or not at all when the focus leaves and comes back within a moment.

#include "x11/XcbConnection.h"
#include "x11/XcbPointer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <thread>

namespace ostrel::test {

namespace detail {
inline XcbConnection& focusConnection() {
    static XcbConnection connection;
    return connection;
}
} // namespace detail

// The window the root's _NET_ACTIVE_WINDOW names; XCB_WINDOW_NONE when it names none.
inline xcb_window_t activeWindow() {
    XcbConnection& connection = detail::focusConnection();
    return connection.cardinalProperty(connection.root(), connection.atom("_NET_ACTIVE_WINDOW"))
        .value_or(XCB_WINDOW_NONE);
}

// The window that holds the keyboard focus (GetInputFocus); XCB_WINDOW_NONE without one.
inline xcb_window_t inputFocusWindow() {
    xcb_connection_t* c = detail::focusConnection().get();
    XcbPointer<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return reply ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
}

// Serves the event loop until the active window and the input focus both name `window`; false when
// `limit` passes first.
inline bool waitUntilFocused(xcb_window_t window, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    QElapsedTimer timer;
    timer.start();
    while (true) {
        if (activeWindow() == window && inputFocusWindow() == window) return true;
        if (timer.elapsed() > limit.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace ostrel::test
