#pragma once

#include "x11/Workspace.h"

#include <memory>

namespace ostrel {

class XcbConnection;

// The front application on X11: the window named by the root's _NET_ACTIVE_WINDOW (kept by every EWMH
// window manager) and the application its properties name (AppIdentity::ofWindow). Reads only
// properties, which the X server answers itself, on a private connection.
class X11Workspace final : public Workspace {
public:
    explicit X11Workspace(std::shared_ptr<const DesktopFileIndex> index);
    ~X11Workspace() override;

    std::optional<AppIdentity> frontApplication() override;

    // The hints of the active window, or absent when there is none.
    std::optional<WindowAppHints> activeWindowHints();

private:
    std::unique_ptr<XcbConnection> connection_;
    std::shared_ptr<const DesktopFileIndex> index_;
};

} // namespace ostrel
