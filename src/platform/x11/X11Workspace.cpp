/*
 * Finds the front application in two steps, first the active window's hints and then their match
 * in the desktop file index, over one connection kept for the object's life.
 */
#include "x11/X11Workspace.h"

#include "x11/X11WindowHints.h"
#include "x11/XcbConnection.h"

namespace ostrel {

X11Workspace::X11Workspace(std::shared_ptr<const DesktopFileIndex> index)
    : connection_(std::make_unique<XcbConnection>()), index_(std::move(index)) {}

X11Workspace::~X11Workspace() = default;

std::optional<WindowAppHints> X11Workspace::activeWindowHints() {
    auto& c = *connection_;
    if (!c.isUsable()) return std::nullopt;
    const auto active = c.cardinalProperty(c.root(), c.atom("_NET_ACTIVE_WINDOW"));
    // A property set to None means that no window is active, the same as a missing one.
    if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
    return readWindowAppHints(c, *active);
}

std::optional<AppIdentity> X11Workspace::frontApplication() {
    const auto hints = activeWindowHints();
    if (!hints) return std::nullopt;
    return AppIdentity::ofWindow(*hints, *index_);
}

} // namespace ostrel
