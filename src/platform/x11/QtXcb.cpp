/*
 * Small synchronous helpers over xcb: each query sends its request and waits for the reply. Errors
 * are not reported apart, so a failed request looks the same as an atom or owner that does not
 * exist.
 */
#include "x11/QtXcb.h"

#include "x11/XcbPointer.h"

#include <QGuiApplication>

#include <cstdint>

namespace ostrel {

xcb_connection_t* qtXcbConnection() {
    // Null both before the application object exists and on platforms other than X11.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists) {
    XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, onlyIfExists ? 1 : 0, static_cast<std::uint16_t>(name.size()), name.data()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t selectionOwner(xcb_connection_t* connection, std::string_view name) {
    // Looks the atom up without creating it: a name no client has interned cannot have an owner,
    // and the second round trip is saved.
    const xcb_atom_t selection = internAtom(connection, name, true);
    if (selection == XCB_ATOM_NONE) return XCB_WINDOW_NONE;
    XcbPointer<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
    return owner ? owner->owner : xcb_window_t{XCB_WINDOW_NONE};
}

} // namespace ostrel
