/*
 * Edits a window's _NET_WM_STATE and compares the server's input focus with a window, both over
 * Qt's connection.
 */
#include "x11/X11WindowState.h"

#include "x11/QtXcb.h"
#include "x11/XcbPointer.h"


#include <xcb/xcb.h>

#include <algorithm>
#include <vector>

namespace ostrel {

void keepOutOfTaskbar(WId window) {
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || window == 0) return;
    const auto id = static_cast<xcb_window_t>(window);
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE", false);
    // Keep what the window has, add what is missing.
    std::vector<xcb_atom_t> atoms;
    XcbPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr));
    // An unset property answers with type None and format 0; the list then starts empty.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        atoms.assign(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = internAtom(connection, name, false);
        // Atoms already present are not added again, so repeated calls do not make the list grow.
        if (atom != XCB_ATOM_NONE && std::find(atoms.begin(), atoms.end(), atom) == atoms.end()) atoms.push_back(atom);
    }
    // Replaces the entire property, so the atoms read above must be in the list, or the window
    // would lose its other states.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(atoms.size()), atoms.data());
    // No reply is awaited after the change, so without the flush it could stay in the output
    // buffer.
    xcb_flush(connection);
}

bool holdsInputFocus(WId window) {
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || window == 0) return false;
    XcbPointer<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    // The server may report None (0) as the focus; the test for window 0 above keeps that from
    // counting as a match.
    return reply && reply->focus == static_cast<xcb_window_t>(window);
}

} // namespace ostrel
