#pragma once

#include "x11/XcbEventPump.h"

#include <functional>

namespace ostrel {

// Follows the XEmbed system tray of screen 0 on a connection of its own, whose events are read on the
// main thread: tells when the tray manager changes the colours it asks icons to be drawn in
// (_NET_SYSTEM_TRAY_COLORS) and when a tray manager comes, a new one after the old has gone or taken
// over from it (the MANAGER message on the root window). Does nothing without an X server.
class X11SystemTrayWatch {
public:
    X11SystemTrayWatch();
    X11SystemTrayWatch(const X11SystemTrayWatch&) = delete;
    X11SystemTrayWatch& operator=(const X11SystemTrayWatch&) = delete;

    bool isWatching() const { return pump_.isValid(); }

    // The tray manager's colours were set, changed or removed.
    std::function<void()> onColoursChanged = [] {};
    // A tray manager has come: the icon is taken in by it anew, and its colours may be others.
    std::function<void()> onManagerChanged = [] {};

private:
    void handle(const xcb_generic_event_t& event);
    // Looks at the current manager's properties from now on.
    void followManager();

    XcbEventPump pump_;
    xcb_window_t manager_ = XCB_WINDOW_NONE;
};

} // namespace ostrel
