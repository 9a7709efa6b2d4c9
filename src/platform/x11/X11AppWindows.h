#pragma once

#include "x11/AppWindows.h"

#include <memory>

namespace ostrel {

class XcbConnection;

// The windows of the root's _NET_CLIENT_LIST (kept by every EWMH window manager), each with its
// owner: the process the X server itself knows for the window's client (X-Resource 1.2), else the
// window's _NET_WM_PID. Reads on a private connection, so it may run on a worker thread. Closing sends
// the window manager _NET_CLOSE_WINDOW, as a taskbar does.
class X11AppWindows final : public AppWindows {
public:
    X11AppWindows();
    ~X11AppWindows() override;

    std::vector<AppWindow> windows() override;
    bool close(std::uint32_t window) override;

private:
    std::vector<std::int32_t> ownersFromServer(const std::vector<std::uint32_t>& windows);

    std::unique_ptr<XcbConnection> connection_;
    bool serverKnowsOwners_ = false;
};

} // namespace ostrel
