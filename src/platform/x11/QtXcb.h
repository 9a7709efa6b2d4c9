#pragma once

#include <xcb/xcb.h>

#include <string_view>

namespace ostrel {

// Qt's own connection to the X server, for the few requests that concern Qt's windows; null without a
// Qt GUI application on X11.
xcb_connection_t* qtXcbConnection();

// The atom of `name`; XCB_ATOM_NONE when `onlyIfExists` and no client has made it yet, or the server
// did not answer.
xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name, bool onlyIfExists);

// The owner of the selection `name`; XCB_WINDOW_NONE when it has none.
xcb_window_t selectionOwner(xcb_connection_t* connection, std::string_view name);

} // namespace ostrel
