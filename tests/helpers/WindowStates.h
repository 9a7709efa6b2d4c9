#pragma once

#include "x11/XcbConnection.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace ostrel::test {

// The atoms of a window's _NET_WM_STATE, as the window manager and the taskbar read them.
inline std::vector<xcb_atom_t> windowStates(XcbConnection& connection, xcb_window_t window) {
    std::vector<xcb_atom_t> atoms;
    const auto state = connection.property(window, connection.atom("_NET_WM_STATE"));
    if (!state || state->format != 32 || state->value.empty()) return atoms;
    atoms.resize(state->value.size() / 4);
    std::memcpy(atoms.data(), state->value.data(), atoms.size() * 4);
    return atoms;
}

// Whether the window's _NET_WM_STATE holds the state of that name exactly once.
inline bool hasWindowState(XcbConnection& connection, xcb_window_t window, std::string_view name) {
    const auto states = windowStates(connection, window);
    return std::count(states.begin(), states.end(), connection.atom(name)) == 1;
}

// Whether the window manager has let go of a hidden window (ICCCM: it deletes WM_STATE or sets it
// to WithdrawnState). A window shown again before that may lose the state the window manager
// clears as it lets go.
inline bool isWithdrawn(XcbConnection& connection, xcb_window_t window) {
    const auto state = connection.cardinalProperty(window, connection.atom("WM_STATE"));
    return !state || *state == 0;
}

} // namespace ostrel::test
