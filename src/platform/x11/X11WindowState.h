#pragma once

#include <QtGui/qwindowdefs.h>

namespace ostrel {

// Asks the window manager to keep a window of this program out of the task bar and the pager
// (_NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER). Call it on the unmapped window each time
// before it is shown: window managers drop the state when a window is hidden, and Qt keeps what it
// finds there as it maps the window. Does nothing off X11.
void keepOutOfTaskbar(WId window);

// Whether the X server's keyboard focus is on this window of the program (GetInputFocus). Qt tells of
// focus changes late, and when one window of the program closes and another opens about a tenth of a
// second later it may tell the new one that it lost the focus it holds; this asks the server itself.
// False off X11.
bool holdsInputFocus(WId window);

} // namespace ostrel
