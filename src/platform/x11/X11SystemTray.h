#pragma once

#include <QColor>
#include <QRect>
#include <QtGui/qwindowdefs.h>

#include <optional>

namespace ostrel::X11SystemTray {

// What the XEmbed system tray tells of itself, read through the application's own X11 connection on
// the main thread. Each answer is absent off X11 and when there is no tray.

// The colour the tray manager asks icons to be drawn in: the foreground of its
// _NET_SYSTEM_TRAY_COLORS (four 16-bit RGB triples: foreground, error, warning, success).
std::optional<QColor> iconColour();

// Whether the tray has taken `window` in: its parent is no longer the root window.
bool isEmbedded(WId window);

// Where `window` is on the screen, as the X server has it; absent for no window.
std::optional<QRect> screenRect(WId window);

} // namespace ostrel::X11SystemTray
