#include "x11/X11Compositing.h"

#include "x11/QtXcb.h"

namespace ostrel {

bool screenIsComposited() {
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection) return true;
    // A compositing manager owns the selection _NET_WM_CM_S<n> of the screen it draws (EWMH). Desktops
    // today spread their monitors over X screen 0.
    return selectionOwner(connection, "_NET_WM_CM_S0") != XCB_WINDOW_NONE;
}

} // namespace ostrel
