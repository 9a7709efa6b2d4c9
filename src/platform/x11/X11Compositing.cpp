#include "x11/X11Compositing.h"

#include "x11/XcbPointer.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstring>

namespace ostrel {

bool screenIsComposited() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return true;
    // A compositing manager owns the selection _NET_WM_CM_S<n> of the screen it draws (EWMH). Desktops
    // today spread their monitors over X screen 0.
    static constexpr const char* name = "_NET_WM_CM_S0";
    XcbPointer<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) return false;
    XcbPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_NONE;
}

} // namespace ostrel
