#pragma once

#include "x11/WindowAppHints.h"

#include <xcb/xcb.h>

namespace ostrel {

class XcbConnection;

// What a window's properties say about its application: _GTK_APPLICATION_ID,
// _KDE_NET_WM_DESKTOP_FILE and the two parts of WM_CLASS.
WindowAppHints readWindowAppHints(XcbConnection& connection, xcb_window_t window);

} // namespace ostrel
