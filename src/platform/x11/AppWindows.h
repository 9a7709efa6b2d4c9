#pragma once

#include "x11/WindowAppHints.h"

#include <cstdint>
#include <vector>

namespace ostrel {

// A top-level window of an application, with the process that owns it.
struct AppWindow {
    std::uint32_t window = 0;
    std::int32_t pid = 0; // 0 when the owner is unknown
    WindowAppHints hints;

    bool operator==(const AppWindow&) const = default;
};

// The applications' windows on the desktop. Used from one thread at a time.
class AppWindows {
public:
    virtual ~AppWindows() = default;

    // Every window the window manager lists, in its order; empty without a desktop.
    virtual std::vector<AppWindow> windows() = 0;

    // Asks the window manager to close the window as its close button would (the application may ask
    // to save first, or refuse). False when the request could not be sent.
    virtual bool close(std::uint32_t window) = 0;
};

} // namespace ostrel
