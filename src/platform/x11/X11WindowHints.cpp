/*
 * Collects a window's application properties as text; one that is missing or not in 8-bit format
 * gives an absent hint.
 */
#include "x11/X11WindowHints.h"

#include "x11/XcbConnection.h"

namespace ostrel {

WindowAppHints readWindowAppHints(XcbConnection& c, xcb_window_t window) {
    WindowAppHints hints;
    hints.gtkApplicationID = c.textProperty(window, c.atom("_GTK_APPLICATION_ID"));
    hints.kdeDesktopFile = c.textProperty(window, c.atom("_KDE_NET_WM_DESKTOP_FILE"));
    if (auto wmClass = c.textProperty(window, XCB_ATOM_WM_CLASS)) {
        // Two strings, each ended by a NUL: the instance, then the class.
        const auto end = wmClass->find('\0');
        // For "xterm", NUL, "XTerm", NUL, end is 5 and the class starts at 6. Without a NUL the
        // whole value is the instance and the class stays unset.
        hints.wmClassInstance = wmClass->substr(0, end);
        if (end != std::string::npos) {
            std::string rest = wmClass->substr(end + 1);
            if (const auto second = rest.find('\0'); second != std::string::npos) rest.resize(second);
            hints.wmClassClass = rest;
        }
    }
    return hints;
}

} // namespace ostrel
