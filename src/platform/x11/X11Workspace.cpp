#include "x11/X11Workspace.h"

#include "x11/XcbConnection.h"

namespace ostrel {

X11Workspace::X11Workspace(std::shared_ptr<const DesktopFileIndex> index)
    : connection_(std::make_unique<XcbConnection>()), index_(std::move(index)) {}

X11Workspace::~X11Workspace() = default;

std::optional<WindowAppHints> X11Workspace::activeWindowHints() {
    auto& c = *connection_;
    if (!c.isUsable()) return std::nullopt;
    const auto active = c.cardinalProperty(c.root(), c.atom("_NET_ACTIVE_WINDOW"));
    if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;
    const xcb_window_t window = *active;

    WindowAppHints hints;
    hints.gtkApplicationID = c.textProperty(window, c.atom("_GTK_APPLICATION_ID"));
    hints.kdeDesktopFile = c.textProperty(window, c.atom("_KDE_NET_WM_DESKTOP_FILE"));
    if (auto wmClass = c.textProperty(window, XCB_ATOM_WM_CLASS)) {
        // Two strings, each ended by a NUL: the instance, then the class.
        const auto end = wmClass->find('\0');
        hints.wmClassInstance = wmClass->substr(0, end);
        if (end != std::string::npos) {
            std::string rest = wmClass->substr(end + 1);
            if (const auto second = rest.find('\0'); second != std::string::npos) rest.resize(second);
            hints.wmClassClass = rest;
        }
    }
    return hints;
}

std::optional<AppIdentity> X11Workspace::frontApplication() {
    const auto hints = activeWindowHints();
    if (!hints) return std::nullopt;
    return AppIdentity::ofWindow(*hints, *index_);
}

} // namespace ostrel
