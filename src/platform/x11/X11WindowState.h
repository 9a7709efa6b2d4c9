#pragma once

#include <QtGui/qwindowdefs.h>

namespace ostrel {

// Asks the window manager to keep a window of this program out of the task bar and the pager
// (_NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER). Call it on the unmapped window each time
// before it is shown: window managers drop the state when a window is hidden, and Qt keeps what it
// finds there as it maps the window. Does nothing off X11.
void keepOutOfTaskbar(WId window);

} // namespace ostrel
