#pragma once

#include "x11/FrontWindow.h"
#include "x11/XcbClientIds.h"
#include "x11/XcbConnection.h"

namespace ostrel {

// The front window through EWMH, on a private connection: the root's _NET_ACTIVE_WINDOW, and the
// _NET_ACTIVE_WINDOW request with the pager's source indication, which window managers honour without
// their focus-stealing rules. The program's own windows are those of Qt's connection.
class X11FrontWindow final : public FrontWindow {
public:
    // Needs the Qt application on xcb for its own windows; without it no window counts as its own.
    X11FrontWindow();

    std::optional<Window> active() override;
    bool isOwn(Window window) const override;
    void activate(Window window) override;

private:
    XcbConnection connection_;
    XcbClientIds own_;
};

} // namespace ostrel
