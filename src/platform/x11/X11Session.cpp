/*
 * Tests the display by connecting and disconnecting at once, and words the failure for the user.
 */
#include "x11/X11Session.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace ostrel {

std::optional<std::string> x11DisplayProblem() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "no X11 display: DISPLAY is not set. Ostrel needs an X11 session (Xorg, or Xwayland for X11 "
               "applications).";
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // The error is read before the disconnect, which frees the connection object and is needed
    // after a failure too.
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed) return "cannot connect to the X11 display \"" + std::string(display) + "\".";
    return std::nullopt;
}

} // namespace ostrel
