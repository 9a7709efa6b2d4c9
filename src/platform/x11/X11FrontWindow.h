#pragma once

#include "x11/FrontWindow.h"
#include "x11/XcbClientIds.h"
#include "x11/XcbConnection.h"

#include <QTimer>

#include <chrono>

namespace ostrel {

// The front window through EWMH, on a private connection: the root's _NET_ACTIVE_WINDOW, and the
// _NET_ACTIVE_WINDOW request with the pager's source indication, which window managers honour without
// their focus-stealing rules, stamped with the X server's time of the moment as EWMH asks (not
// CurrentTime). activateAfter looks at the active window every 10 ms. The program's own windows are
// those of Qt's connection.
class X11FrontWindow final : public FrontWindow {
public:
    // Needs the Qt application on xcb for its own windows; without it no window counts as its own.
    X11FrontWindow();

    // How long activateAfter waits for the window manager at most, and how often it looks.
    static constexpr std::chrono::milliseconds settleLimit{500};
    static constexpr std::chrono::milliseconds settleLook{10};

    std::optional<Window> active() override;
    bool isOwn(Window window) const override;
    void activate(Window window) override;
    void activateAfter(std::optional<Window> leaving, Window window) override;

private:
    // The server's time now, read from a property change on a window of our own.
    xcb_timestamp_t serverTime();

    XcbConnection connection_;
    XcbClientIds own_;
    xcb_window_t clock_ = XCB_WINDOW_NONE;
    // The activation waiting for the window manager to see a window go.
    QTimer settle_;
    std::optional<Window> leaving_;
    Window pending_ = XCB_WINDOW_NONE;
    int looksLeft_ = 0;
};

} // namespace ostrel
