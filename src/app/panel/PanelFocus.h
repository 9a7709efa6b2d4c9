#pragma once

#include "x11/FrontWindow.h"

#include <optional>

namespace ostrel {

// The activation the program's two panels take from the window the user works in, and give back.
// As a panel opens it notes the window in front: the active window, unless that is one of this
// program's own; then the note of the panel still open (the history panel opened over the status
// panel), else none. A panel that hands over to the next one (the status panel's history row, which
// opens the history panel a moment later, when the window manager may have activated any window)
// gives that one its note. As a panel closes while it still has the activation (Escape, its trigger
// again), the noted window is made active again: window managers need not do it, and some give the
// activation to a window kept above the others. Main thread only.
class PanelFocus {
public:
    using Window = FrontWindow::Window;

    // `desktop` must outlive this.
    explicit PanelFocus(FrontWindow& desktop) : desktop_(desktop) {}

    // A panel opens: its note of the window in front. Each opening is followed by one closing.
    std::optional<Window> opening();
    // A panel closes, with its note. With `giveBack`, the noted window becomes active again, unless
    // another program's window has become active since: the user went there.
    void closing(std::optional<Window> noted, bool giveBack);
    // The panel that has just closed hands its note to the next panel that opens. Any closing ends it.
    void handOver(std::optional<Window> noted) { handedOver_ = noted; }

private:
    FrontWindow& desktop_;
    int open_ = 0;
    // The note of the panel that opened last, for one that opens over it.
    std::optional<Window> lastNote_;
    std::optional<std::optional<Window>> handedOver_;
};

} // namespace ostrel
