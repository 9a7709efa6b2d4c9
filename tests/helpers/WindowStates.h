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

} // namespace ostrel::test
