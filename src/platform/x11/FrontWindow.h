#pragma once

#include <cstdint>
#include <optional>

namespace ostrel {

// The window the user works in, as the panels of this program see it: X11 has no panel that takes
// typing without becoming the active window, so a panel notes the active window as it opens and may
// ask the window manager to activate it again as it closes. Main thread only.
class FrontWindow {
public:
    using Window = std::uint32_t;

    virtual ~FrontWindow() = default;

    // The active window (_NET_ACTIVE_WINDOW); absent when there is none.
    virtual std::optional<Window> active() = 0;
    // Whether the window is one of this program's own.
    virtual bool isOwn(Window window) const = 0;
    // Asks the window manager to make the window the active one, as a pager would, and returns once
    // the X server has passed the request on.
    virtual void activate(Window window) = 0;
    // The same once the window manager names another active window than `leaving` (it has seen that
    // window go and done what it does then), or after a moment at the latest; nothing when `window`
    // is active by then. Returns at once. A later call replaces one still waiting.
    virtual void activateAfter(std::optional<Window> leaving, Window window) = 0;
};

} // namespace ostrel
